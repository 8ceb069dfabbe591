// One call through whatever object the caller reaches (`reach` answers it); a throw on the way
// counts as a refusal that never reached the host, named by the error. With `wait` (seconds), a
// call that has not settled by then answers "not yet", and how it settles later is kept.
(async function (reach, command, args, wait) {
  try {
    const host = reach();
    const call = host.invoke(command, args);
    if (wait) {
      const late = (outcome) => (window.e2eLate = window.e2eLate || []).push([command, outcome]);
      call.then(() => late('resolved'), (error) => late(String(error)));
    }
    const value = wait ? await Promise.race([call, new Promise((resolve) =>
      setTimeout(() => resolve({ unsettled: true }), wait * 1000))]) : await call;
    if (value && value.unsettled === true) return { settled: 'not yet' };
    return { settled: 'resolved', value: value === undefined ? null : value };
  } catch (error) {
    return { settled: 'rejected',
             error: typeof error === 'string' ? error : String(error && error.name) };
  }
})
