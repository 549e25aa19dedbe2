"""A mail server on loopback for the net tests.

Prints its port on the first line, then serves until killed (or 60 s pass). Every AUTH
attempt and every delivered mail is appended to --out as one JSON line.
"""
import argparse
import asyncio
import email
import json
import signal
import ssl
from email import policy

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

signal.alarm(60)  # never outlive a test that forgot us

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--cert")  # without: no STARTTLS, and AUTH offered in the clear
parser.add_argument("--key")
args = parser.parse_args()


def record(entry):
    with open(args.out, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode() \
        and auth_data.password == args.password.encode()
    login = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else ""
    record({"kind": "auth", "user": login, "tls": session.ssl is not None, "ok": ok})
    return AuthResult(success=ok, handled=False)  # handled=False: the server sends the 535


class Handler:
    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content, policy=policy.default)
        record({"kind": "mail", "from": envelope.mail_from, "to": envelope.rcpt_tos,
                "subject": str(msg["subject"]), "body": msg.get_content().replace("\r\n", "\n"),
                "tls": session.ssl is not None, "authenticated": bool(session.authenticated)})
        return "250 OK"


async def main():
    loop = asyncio.get_running_loop()
    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def factory():
        return SMTP(Handler(), hostname="parrox-test", tls_context=context, require_starttls=context is not None,
                    auth_required=True, auth_require_tls=context is not None, authenticator=authenticator,
                    loop=loop)

    server = await loop.create_server(factory, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
