#!/usr/bin/python3
"""The benchmark's panel-sized sample site, written deterministically into a folder:

    bench/wan/site.py OUT

- panel.html: the page (served with no-store), scripts deferred, twenty images in the sidebar;
- assets/: a dozen scripts (about 1.5 MB before compression), two style sheets, two web fonts
  (a Latin subset of the system's DejaVu Sans, regular and bold) and twenty PNG images, every
  name carrying a hash of its content (served immutable);
- api/: the answers of the calls the page makes once its scripts ran (served no-store);
- check-1m.bin: one incompressible megabyte for the relay's self-check.

Text files get a .gz beside them (nginx's gzip_static), made with a fixed time stamp. The page
stamps "ready" when the first data is drawn and posts the stamp, with its resource timings, to
/_e2e/report (the sample server's beacon, proxied by the site's server).
"""

import gzip
import hashlib
import io
import json
import os
import struct
import sys
import zlib

SCRIPT_FILES = 12
SCRIPT_BYTES = 1_500_000
IMAGES = 20
FONTS = (("regular", "DejaVuSans.ttf", 400), ("bold", "DejaVuSans-Bold.ttf", 700))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
ORDERS = 40


class Random:
    """A small LCG: the same bytes on every machine and every Python."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return self.state >> 33

    def pick(self, items):
        return items[self.next() % len(items)]


WORDS = ("pedido", "cliente", "produto", "estoque", "preco", "entrega", "status", "conta",
         "fatura", "cupom", "loja", "frete", "pagamento", "nota", "item", "valor", "data",
         "usuario", "painel", "relatorio", "venda", "filtro", "pagina", "total", "imposto")


def hashed(name, ext, body):
    return f"{name}.{hashlib.sha256(body).hexdigest()[:10]}.{ext}"


def script_module(index, size, rng):
    """A module of plausible minified code: functions over string tables, registered once."""
    out = io.StringIO()
    out.write("(function(){var R=window.__painel=window.__painel||{m:{}};var M={};\n")
    n = 0
    while out.tell() < size:
        words = [rng.pick(WORDS) + str(rng.next() % 997) for _ in range(6)]
        fields = ",".join(f'"{w}":{rng.next() % 100000}' for w in words[:4])
        out.write(f"M.f{n}=function(a,b){{var t={{{fields}}};var k=Object.keys(t);"
                  f"return k.map(function(x,i){{return x+':'+(t[x]*a+i*b)%{rng.next() % 9973 + 7}"
                  f"}}).join('{words[4][:3]}')+'{words[5]}';}};\n")
        n += 1
    out.write(f"R.m[{index}]=M;R.n=(R.n||0)+{n};}})();\n")
    return out.getvalue().encode()


APP_JS = """(function(){
var R=window.__painel;
function stamp(kind, extra){
  var t=performance.timeOrigin+performance.now();
  var nav=performance.getEntriesByType('navigation')[0];
  var res=performance.getEntriesByType('resource');
  var data={stamp:t,functions:R.n,modules:Object.keys(R.m).length,resources:res.length,
    transfer:res.reduce(function(s,r){return s+(r.transferSize||0);},nav?nav.transferSize||0:0),
    cached:res.filter(function(r){return r.transferSize===0&&r.decodedBodySize>0;}).length,
    protocol:nav&&nav.nextHopProtocol};
  for(var k in extra)data[k]=extra[k];
  document.documentElement.dataset[kind]=String(t);
  navigator.sendBeacon('/_e2e/report',JSON.stringify({doc:'bench-'+t,kind:kind,data:data,
    href:location.href,frame:window===window.top?'top':'child'}));
}
function get(path){return fetch(path,{credentials:'same-origin'}).then(function(r){
  if(!r.ok)throw new Error(path+': '+r.status);return r.json();});}
function row(o){var tr=document.createElement('tr');
  [o.id,o.cliente,o.status,o.total.toFixed(2)].forEach(function(v){
    var td=document.createElement('td');td.textContent=v;tr.appendChild(td);});return tr;}
get('/api/me.json').then(function(me){
  document.getElementById('user').textContent=me.nome;
  return Promise.all([get('/api/summary.json'),get('/api/orders.json')]);
}).then(function(all){
  var summary=all[0],orders=all[1];
  document.getElementById('summary').textContent=summary.texto;
  var body=document.getElementById('orders');
  orders.itens.forEach(function(o){body.appendChild(row(o));});
  requestAnimationFrame(function(){setTimeout(function(){stamp('ready',{rows:orders.itens.length});},0);});
}).catch(function(e){stamp('failed',{error:String(e)});});
})();
"""


def css_main(fonts):
    faces = "".join(
        f"@font-face{{font-family:'Painel';src:url('/assets/{name}') format('woff');"
        f"font-weight:{weight};font-display:swap}}\n" for name, weight in fonts)
    rules = "".join(f".c{i}{{margin:{i % 7}px;padding:{i % 5}px;"
                    f"color:#{(i * 2654435761) % 0xffffff:06x}}}\n" for i in range(600))
    return (faces + "body{font-family:'Painel',sans-serif;margin:0;display:flex}"
            "aside{width:220px;background:#1d2b3a;color:#fff;padding:8px}"
            "aside img{width:40px;height:40px;margin:4px;border-radius:6px}"
            "main{flex:1;padding:16px}table{border-collapse:collapse;width:100%}"
            "td{border-bottom:1px solid #ddd;padding:4px 8px}h1{font-weight:700}\n"
            + rules).encode()


def css_theme():
    return "".join(f".t{i}:hover{{background:#{(i * 40503) % 0xffffff:06x};"
                   f"border-radius:{i % 9}px}}\n" for i in range(900)).encode()


def png(width, height, rng):
    """A PNG of soft noise: it compresses about as well as a small photo does."""
    rows = []
    base = [rng.next() % 256 for _ in range(3)]
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            for c in range(3):
                row.append((base[c] + x * (c + 1) + y * (3 - c) + rng.next() % 48) % 256)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def font(path):
    """A Latin subset of a system font as WOFF, with the font's own time stamps kept."""
    from fontTools import subset
    options = subset.Options()
    options.flavor = "woff"
    options.recalc_timestamp = False
    loaded = subset.load_font(path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=range(0x20, 0x100))
    subsetter.subset(loaded)
    out = io.BytesIO()
    subset.save_font(loaded, out, options)
    return out.getvalue()


def api(rng):
    orders = [{"id": f"P{1000 + i}", "cliente": f"{rng.pick(WORDS).title()} {rng.next() % 90 + 10}",
               "status": rng.pick(("pago", "enviado", "entregue", "aguardando")),
               "total": (rng.next() % 100000) / 100} for i in range(ORDERS)]
    return {
        "me.json": {"nome": "Ana Souza", "loja": "Loja de teste", "papel": "gerente"},
        "summary.json": {"texto": f"{ORDERS} pedidos hoje",
                         "vendas": sum(o["total"] for o in orders)},
        "orders.json": {"itens": orders},
    }


def page(scripts, styles, images):
    links = "".join(f'<link rel="stylesheet" href="/assets/{s}">\n' for s in styles)
    tags = "".join(f'<script defer src="/assets/{s}"></script>\n' for s in scripts)
    imgs = "".join(f'<img src="/assets/{i}" alt="">' for i in images)
    return f"""<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>Pravela</title>
{links}{tags}</head>
<body><aside><div>Pravela</div>{imgs}</aside>
<main><h1>Painel</h1><p>Olá, <span id="user">…</span></p><p id="summary">Carregando…</p>
<table><tbody id="orders"></tbody></table></main></body></html>
""".encode()


POPUP = ("<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>Pedido"
         "</title></head><body><h1>Pedido</h1><p>Detalhes do pedido.</p></body></html>\n"
         ).encode()


def write(folder, name, body, compress):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(body)
    if compress:
        with open(path + ".gz", "wb") as f:
            f.write(gzip.compress(body, 6, mtime=0))


def generate(out, soak=False):
    """`soak`: the page also runs bench/wan/soak.js (new data every few seconds, a badge, a
    notification every 30 s, a popup at a click), with a small page for the popup."""
    rng = Random(20261215)
    assets = os.path.join(out, "assets")
    scripts = []
    for i in range(SCRIPT_FILES - 1):
        body = script_module(i, SCRIPT_BYTES // (SCRIPT_FILES - 1), rng)
        scripts.append(hashed(f"chunk-{i:02d}", "js", body))
        write(assets, scripts[-1], body, True)
    app = APP_JS.encode()
    scripts.append(hashed("app", "js", app))
    write(assets, scripts[-1], app, True)
    if soak:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "soak.js"), "rb") as f:
            lively = f.read()
        scripts.append(hashed("soak", "js", lively))
        write(assets, scripts[-1], lively, True)
        write(assets, "popup.html", POPUP, True)
    fonts = []
    for label, file, weight in FONTS:
        body = font(os.path.join(FONT_DIR, file))
        fonts.append((hashed(f"painel-{label}", "woff", body), weight))
        write(assets, fonts[-1][0], body, False)
    styles = []
    for name, body in (("main", css_main(fonts)), ("theme", css_theme())):
        styles.append(hashed(name, "css", body))
        write(assets, styles[-1], body, True)
    images = []
    for i in range(IMAGES):
        body = png(48, 48, rng)
        images.append(hashed(f"avatar-{i:02d}", "png", body))
        write(assets, images[-1], body, False)
    for name, value in api(rng).items():
        write(os.path.join(out, "api"), name, json.dumps(value, ensure_ascii=False).encode(), True)
    write(out, "panel.html", page(scripts, styles, images), True)
    write(out, "check-1m.bin", bytes(Random(7).next() & 0xff for _ in range(1 << 20)), False)
    return out


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: site.py OUT")
    generate(sys.argv[1])
