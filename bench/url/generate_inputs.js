// Writes the benchmark's inputs as JSON: {"wpt": [[input, base|null], ...], "realistic": [...]}.
// The WPT set is every case of urltestdata.json that must parse and that this Node's URL also
// parses (an older Node refuses a few; a throw per URL would measure exceptions instead); the
// realistic set is made from a fixed seed, so every run measures the same URLs.
'use strict';
const fs = require('fs');
const path = require('path');

const [conformanceDir, outFile, countArg] = process.argv.slice(2);
const realisticCount = Number(countArg || 20000);

function wptInputs() {
  const file = path.join(conformanceDir, 'urltestdata.json');
  const cases = JSON.parse(fs.readFileSync(file, 'utf8'));
  const success = cases.filter((c) => typeof c === 'object' && !c.failure);
  const kept = success.filter((c) => URL.canParse(c.input, c.base === null ? undefined : c.base));
  if (kept.length !== success.length) {
    console.error(`wpt: ${success.length - kept.length} of ${success.length} inputs left out: Node's URL refuses them`);
  }
  return kept.map((c) => [c.input, c.base]);
}

// mulberry32: small, fast and the same on every machine.
function rng(seed) {
  return () => {
    seed |= 0;
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function realisticInputs(count) {
  const random = rng(20240611);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const int = (n) => Math.floor(random() * n);
  const words = ['clientes', 'faturas', 'pedidos', 'relatorios', 'config', 'usuarios', 'planos',
    'suporte', 'notificacoes', 'integracoes', 'produtos', 'estoque', 'vendas', 'agenda'];
  const accents = ['ação', 'café', 'pão', 'coração', 'são paulo', 'josé', 'ñandú', 'größe'];
  const idnHosts = ['bücher.de', 'münchen.de', 'café.com.br', 'açaí.com.br', 'пример.рф',
    '例え.テスト', 'ドメイン名例.jp', 'xn--bcher-kva.de', 'straße.de', 'παράδειγμα.ελ'];
  const foreign = ['www.google.com', 'www.facebook.com', 'm.facebook.com', 'www.instagram.com',
    'github.com', 'WWW.Example.ORG', 'docs.python.org', 'api.mercadopago.com', '192.168.0.10',
    '[2001:db8::1]', 'cdn.jsdelivr.net', 'pt.wikipedia.org'];
  const segments = (n) => Array.from({ length: n }, () => pick(words) + (random() < 0.4 ? '/' + int(100000) : '')).join('/');
  const query = (pairs) => Array.from({ length: pairs }, () =>
    pick(words) + '=' + (random() < 0.3 ? encodeURIComponent(pick(accents)) : random() < 0.2 ? pick(accents) : String(int(1e6)))).join('&');
  const makers = [
    () => `https://pravela.com.br/panel/${segments(1 + int(3))}` + (random() < 0.6 ? `?${query(1 + int(4))}` : '') + (random() < 0.2 ? '#topo' : ''),
    () => `https://backoffice.pravela.com.br/${segments(1 + int(4))}` + (random() < 0.5 ? `?${query(1 + int(3))}` : ''),
    () => `https://${pick(foreign)}${random() < 0.1 ? ':8443' : ''}/${segments(int(4))}` + (random() < 0.5 ? `?${query(1 + int(5))}` : ''),
    () => `pravela://panel/${segments(int(3))}` + (random() < 0.5 ? `?${query(1 + int(2))}` : '') + (random() < 0.3 ? '#secao' : ''),
    () => `https://${pick(idnHosts)}/${segments(int(3))}`,
    () => `https://pravela.com.br/panel/busca?${query(40 + int(60))}`,
    () => `http://Pravela.COM.br:443/panel/./${pick(words)}/../${pick(words)}\\${pick(words)}`,
    () => pick(['mailto:suporte@pravela.com.br?subject=Ol%C3%A1', 'tel:+55-11-99999-0000', 'about:blank',
      'data:text/plain,ol%C3%A1', 'blob:https://pravela.com.br/6f1c-4b2a', 'whatsapp://send?phone=5511999990000']),
  ];
  const weights = [30, 12, 20, 10, 8, 5, 5, 10];
  const table = weights.flatMap((w, i) => Array(w).fill(makers[i]));
  return Array.from({ length: count }, () => [pick(table)(), null]);
}

fs.writeFileSync(outFile, JSON.stringify({ wpt: wptInputs(), realistic: realisticInputs(realisticCount) }));
