"""The benchmark site's server as real sites run one: Debian's nginx, TLS with HTTP/2, static
files with their cache headers, and the sample server behind it for /_e2e/ (the page's ready
report). Its access log, one JSON object a line, says which protocol each request used."""

import json
import os

CONF = """\
daemon off;
master_process on;
worker_processes 1;
user root;
pid {run}/nginx.pid;
error_log {run}/error.log warn;
events {{ worker_connections 256; }}
http {{
  include /etc/nginx/mime.types;
  client_body_temp_path {run}/body;
  proxy_temp_path {run}/proxy;
  fastcgi_temp_path {run}/fastcgi;
  uwsgi_temp_path {run}/uwsgi;
  scgi_temp_path {run}/scgi;
  log_format bench escape=json '{{"time":$msec,"connection":$connection,'
      '"request":$connection_requests,"protocol":"$server_protocol","method":"$request_method",'
      '"uri":"$uri","status":$status,"bytes":$bytes_sent,"agent":"$http_user_agent"}}';
  access_log {run}/access.log bench;
  sendfile on;
  gzip_static on;
  keepalive_timeout 75s;
  server {{
    listen {listen} ssl http2;
    server_name {host};
    ssl_certificate {cert};
    ssl_certificate_key {key};
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_session_cache shared:bench:1m;
    root {site};
    location = /panel {{
      default_type text/html;
      add_header Cache-Control "no-store";
      try_files /panel.html =404;
    }}
    location /assets/ {{
      add_header Cache-Control "public, max-age=31536000, immutable";
    }}
    location /api/ {{
      add_header Cache-Control "no-store";
    }}
    location = /check-1m.bin {{
      add_header Cache-Control "no-store";
    }}
    location /_e2e/ {{
      proxy_pass http://127.0.0.1:80;
      proxy_set_header Host $host;
      proxy_http_version 1.1;
    }}
    location / {{ return 404; }}
  }}
}}
"""


class Nginx:
    def __init__(self, world, site, listen, run_dir):
        self.world = world
        self.run_dir = run_dir
        self.access_log = os.path.join(run_dir, "access.log")
        os.makedirs(run_dir, exist_ok=True)
        self.conf = os.path.join(run_dir, "nginx.conf")
        with open(self.conf, "w", encoding="utf-8") as f:
            f.write(CONF.format(run=run_dir, listen=listen, host=world.panel_host, site=site,
                                cert=world.certs["cert"], key=world.certs["key"]))
        self.group = None

    def start(self):
        self.group = self.world.procs.start("nginx", ["nginx", "-c", self.conf, "-e",
                                                      os.path.join(self.run_dir, "error.log")],
                                            {"PATH": "/usr/sbin:/usr/bin:/bin"})
        return self

    def mark(self):
        """A place in the access log: pass it to `since` for what came after."""
        try:
            return os.path.getsize(self.access_log)
        except OSError:
            return 0

    def since(self, mark):
        try:
            with open(self.access_log, "rb") as f:
                f.seek(mark)
                text = f.read().decode("utf-8", errors="replace")
        except OSError:
            return []
        return [json.loads(line) for line in text.splitlines() if line.strip()]
