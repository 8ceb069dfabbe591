"""A burst of page calls, all outstanding at once: each is answered exactly once with its own
answer, and the program's and the web process's resident memory come back to where a warm-up
burst left them."""

from harness.scenario import Scenario

from load.common import CLEAR_BADGE, figure, memory, mib, settle

CALLS = 10000
GROWTH_LIMIT_KIB = 5 * 1024
SETTLE_SECONDS = 8
GC_WAIT_SECONDS = 60

# Three kinds of call, interleaved so that an answer delivered to the wrong call shows: clearing
# the badge (resolves null), a count that is not a number (rejected by the argument reader on
# the way to a worker) and a command nobody granted (refused at admission, on the UI thread).
BURST = """
(async () => {
  const host = window.__pravelaHost;
  const calls = %(calls)d;
  const expected = [
    { command: 'set_badge', args: { count: 0 }, resolves: true },
    { command: 'set_badge', args: { count: 'muitos' },
      rejects: 'invalid arguments for command set_badge' },
    { command: 'nao_existe', args: {}, rejects: 'command nao_existe not allowed' },
  ];
  const settled = new Uint32Array(calls);
  const wrong = [];
  const check = (index, kind, ok, value) => {
    settled[index] += 1;
    const want = expected[kind];
    const right = ok ? want.resolves === true && value === null
                     : want.rejects !== undefined && String(value).includes(want.rejects);
    if (!right && wrong.length < 5) wrong.push({ index, kind, ok, value: String(value) });
    if (!right) wrong.count = (wrong.count || 0) + 1;
  };
  const started = performance.now();
  const all = [];
  for (let index = 0; index < calls; index++) {
    const kind = index %% 3;
    all.push(host.invoke(expected[kind].command, expected[kind].args).then(
      (value) => check(index, kind, true, value), (error) => check(index, kind, false, error)));
  }
  const issued = performance.now() - started;
  const timedOut = await Promise.race([
    Promise.all(all).then(() => false),
    new Promise((resolve) => setTimeout(() => resolve(true), %(limit_ms)d)),
  ]);
  const answered = performance.now() - started;
  // A second answer to any call would come in after the last first one: give it time to.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  let never = 0, twice = 0;
  for (const count of settled) { if (count === 0) never++; if (count > 1) twice++; }
  return { timedOut, never, twice, wrong: wrong.count || 0, examples: wrong,
           issuedMs: issued, answeredMs: answered };
})()
"""


class PageCalls(Scenario):
    def burst(self, doc):
        result = doc.eval(BURST % {"calls": CALLS, "limit_ms": 120000}, timeout=150)
        self.assertFalse(result["timedOut"], f"the burst was not answered in 120 s: {result}")
        self.assertEqual((result["never"], result["twice"], result["wrong"]), (0, 0, 0),
                         f"calls never answered, answered twice, or answered wrongly: {result}")
        return result

    def settled_memory(self, program, before):
        """The tree's memory once both processes are back within the limit, or as it stands
        after GC_WAIT_SECONDS: the web process gives back what the page's answered promises held
        only when its collector and scavenger next run, which a faster burst leaves for later. A
        leak never comes back down."""
        waited = 0
        while True:
            after = memory(program.pid)
            settled = (after["ui"] - before["ui"] < GROWTH_LIMIT_KIB
                       and after["web"] - before["web"] < GROWTH_LIMIT_KIB)
            if settled or waited >= GC_WAIT_SECONDS:
                return after, waited
            settle(1)
            waited += 1

    def test_a_burst_of_calls_is_answered_once_each_and_leaves_no_memory_behind(self):
        program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        plain = window.icons()

        self.burst(doc)  # warm-up: the heaps and caches a burst needs, grown once
        settle(SETTLE_SECONDS)
        before = memory(program.pid)
        result = self.burst(doc)
        settle(SETTLE_SECONDS)
        after, waited = self.settled_memory(program, before)

        figure("page calls",
               f"{CALLS} outstanding at once, all answered once in {result['answeredMs']:.0f} ms "
               f"(issued in {result['issuedMs']:.0f} ms); RSS after warm-up burst / after burst: "
               f"UI {mib(before['ui'])} / {mib(after['ui'])} "
               f"({after['ui'] - before['ui']:+d} KiB), web processes ({after['web_processes']}) "
               f"{mib(before['web'])} / {mib(after['web'])} "
               f"({after['web'] - before['web']:+d} KiB), read {SETTLE_SECONDS + waited} s "
               f"after the burst")
        self.assertTrue(program.running())
        self.assertEqual(after["web_processes"], before["web_processes"])
        self.assertLess(after["ui"] - before["ui"], GROWTH_LIMIT_KIB, "UI process growth")
        self.assertLess(after["web"] - before["web"], GROWTH_LIMIT_KIB, "web process growth")
        # Still answering, and no stray answer left a dot behind.
        self.assertIsNone(doc.eval(CLEAR_BADGE))
        self.assertEqual(window.icons(), plain, "the window icon without the dot")
