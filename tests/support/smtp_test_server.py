#!/usr/bin/python3
"""A real SMTP server for the tests (Debian's python3-aiosmtpd) on 127.0.0.1 and a free port.

It prints the port on its first line of output, then serves until it is ended. Every event of
every session goes as one line into the log ("<session> <event> <details>"); each accepted
message is kept whole (message-<n>.eml) and also taken apart by Python's own mail parser:
message-<n>.headers (one "Name: value" line per header, values decoded), message-<n>.body (the
text part, decoded) and message-<n>.part-<k> (each attachment, decoded), with a line
"<session> part <k> <filename>" in the log. The password is never written anywhere: the log only
says whether the credentials matched.
"""
import argparse
import asyncio
import email
import email.policy
import itertools
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

parser = argparse.ArgumentParser()
parser.add_argument("--dir", required=True, help="folder for the log and the messages")
parser.add_argument("--auth", choices=["login", "none", "refuse"], default="none")
parser.add_argument("--user", default="")
parser.add_argument("--cert", default="", help="PEM certificate: offer STARTTLS")
parser.add_argument("--key", default="")
parser.add_argument("--refuse-sender", default="")
parser.add_argument("--refuse-recipient", default="")
parser.add_argument("--delay", type=float, default=0,
                    help="seconds before answering EHLO and MAIL (each reply still in time)")
parser.add_argument("--stall-tls", action="store_true",
                    help="agree to STARTTLS, then never take part in the handshake")
parser.add_argument("--message-delay", type=float, default=0,
                    help="seconds between the end of a message (kept) and the reply to it")
parser.add_argument("--message-reply", default="",
                    help="reply to the end of every message instead of accepting it (not kept)")
parser.add_argument("--size-limit", type=int, default=0,
                    help="SIZE offered in EHLO: a larger SIZE= on MAIL gets 552 (0: the default)")
parser.add_argument("--smtputf8", action="store_true", help="offer SMTPUTF8 in EHLO")
args = parser.parse_args()

# From the environment, so that no file of the test holds it.
expected_password = os.environ.get("SMTP_TEST_PASSWORD", "").encode()

log_file = open(os.path.join(args.dir, "smtp.log"), "a", buffering=1, encoding="utf-8",
                errors="backslashreplace")
message_numbers = itertools.count(1)


def log(server, text):
    log_file.write(f"{server.session_no} {text}\n")


def state(server, session):
    tls = 1 if session.ssl is not None else 0
    auth = 1 if session.authenticated else 0
    return f"tls={tls} auth={auth}"


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        await asyncio.sleep(args.delay)
        session.host_name = hostname
        log(server, f"ehlo {state(server, session)}")
        if args.auth == "none":
            responses = [r for r in responses if not r[4:].upper().startswith("AUTH")]
        return responses

    async def handle_MAIL(self, server, session, envelope, address, options):
        await asyncio.sleep(args.delay)
        log(server, f"mail {address} {state(server, session)}"
                    + "".join(f" {o}" for o in options if not o.upper().startswith("SIZE=")))
        if address == args.refuse_sender:
            return "550 5.7.1 Sender refused"
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        log(server, f"rcpt {address} {state(server, session)}")
        if address == args.refuse_recipient:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.message_reply:
            log(server, f"refused {len(envelope.original_content)} {state(server, session)}")
            return args.message_reply
        n = next(message_numbers)
        base = os.path.join(args.dir, f"message-{n}")
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        parsed = email.message_from_bytes(raw, policy=email.policy.default)
        with open(base + ".headers", "w", encoding="utf-8", newline="\n") as f:
            for name, value in parsed.items():
                f.write(f"{name}: {value}\n")
        body = parsed.get_body(preferencelist=("plain",))
        with open(base + ".body", "w", encoding="utf-8", newline="\n") as f:
            f.write(body.get_content().replace("\r\n", "\n") if body is not None else "")
        for k, part in enumerate(parsed.iter_attachments(), start=1):
            with open(f"{base}.part-{k}", "wb") as f:
                f.write(part.get_payload(decode=True))
            log(server, f"part {k} {part.get_filename()}")
        log(server, f"data {n} {state(server, session)}")
        # Kept already, as a server that stores a large message before it confirms it.
        await asyncio.sleep(args.message_delay)
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (args.auth == "login" and auth_data.login == args.user.encode()
          and auth_data.password == expected_password)
    log(server, f"auth {mechanism} {auth_data.login.decode(errors='replace')} "
                f"{'ok' if ok else 'refused'} tls={1 if session.ssl is not None else 0}")
    return AuthResult(success=ok, handled=False)


class StallingSMTP(SMTP):
    async def smtp_STARTTLS(self, arg):
        log(self, "starttls stalled")
        await self.push("220 Ready to start TLS")
        await asyncio.sleep(3600)


async def main():
    tls_context = None
    if args.cert:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(args.cert, args.key)
    sessions = itertools.count(1)
    handler = Handler()

    def factory():
        smtp = (StallingSMTP if args.stall_tls else SMTP)(
            handler,
            hostname="mail.test",
            tls_context=tls_context,
            # With STARTTLS on offer, AUTH is offered (and taken) only inside TLS.
            auth_require_tls=tls_context is not None,
            auth_exclude_mechanism=["PLAIN"],
            authenticator=authenticator,
            enable_SMTPUTF8=args.smtputf8,
            **({"data_size_limit": args.size_limit} if args.size_limit else {}),
        )
        smtp.session_no = next(sessions)
        log(smtp, "connect")
        return smtp

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    # Ends with the test that started it, even when that one could not stop it.
    parent = os.getppid()
    while os.getppid() == parent:
        await asyncio.sleep(0.5)


asyncio.run(main())
