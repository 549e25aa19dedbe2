"""An FTP server on loopback for the net tests.

Prints its port on the first line, then serves --root until killed (or 60 s pass). Every
received file is appended to --out as one JSON line, with whether TLS protected it.
"""
import argparse
import json
import logging
import signal

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

signal.alarm(60)  # never outlive a test that forgot us
logging.basicConfig(level=logging.WARNING)

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--out", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--cert")  # with: AUTH TLS offered
parser.add_argument("--key")
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")

Base = TLS_FTPHandler if args.cert else FTPHandler


class Handler(Base):
    def on_file_received(self, file):
        with open(args.out, "a", encoding="utf-8") as f:
            f.write(json.dumps({"file": file, "tls_control": bool(getattr(self, "_ssl_established", False)),
                                "tls_data": bool(getattr(self, "_prot", False))}) + "\n")


class DataHandler(TLS_DTPHandler):
    # curl starts the data connection's TLS handshake as soon as it connects, before the
    # STOR; pyftpdlib would close a data channel that is readable that early.
    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0.1  # the default 3 s pause after a wrong password only slows the tests
if args.cert:
    Handler.dtp_handler = DataHandler
    Handler.certfile = args.cert
    Handler.keyfile = args.key

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
