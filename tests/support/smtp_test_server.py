"""SMTP server for the mailer tests (aiosmtpd, Debian's /usr/bin/python3).

serve DIR [options]: listens on 127.0.0.1 on a free port, prints "PORT <n>"
once it accepts connections, and stores every delivered message as
DIR/msg-<n>.eml with DIR/msg-<n>.meta beside it (key=value lines: helo,
mail_from, rcpt, auth_mech, auth_login, tls). Ends on SIGTERM.
  --tls starttls|implicit  with --cert/--key: offer STARTTLS or speak TLS at once
  --user U --password P    accept AUTH with these credentials (others refused)
  --mechs PLAIN,LOGIN      offer only these mechanisms
  --refuse TEXT            refuse recipients containing TEXT
  --client-ca FILE         ask for a client certificate issued by FILE
                           (its common name goes to client=)

parse FILE: prints the message's fields parsed by Python's email package as
key=value lines; every body line as "body=<line>".
"""
import argparse
import asyncio
import email
import email.policy
import os
import signal
import ssl
import sys


def serve(args):
    import logging
    from aiosmtpd.smtp import SMTP, AuthResult

    logging.getLogger("mail.log").setLevel(logging.ERROR)

    counter = [0]

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if args.refuse and args.refuse in address:
                return "550 5.1.1 Mailbox unavailable: " + address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter[0] += 1
            base = os.path.join(args.dir, "msg-%d" % counter[0])
            meta = [
                "helo=" + (session.host_name or ""),
                "mail_from=" + (envelope.mail_from or ""),
                "auth_mech=" + getattr(session, "test_mech", ""),
                "auth_login=" + getattr(session, "test_login", ""),
                "tls=" + ("1" if server.transport.get_extra_info("ssl_object") else "0"),
                "client=" + client_name(server.transport.get_extra_info("ssl_object")),
            ] + ["rcpt=" + r for r in envelope.rcpt_tos]
            with open(base + ".meta.tmp", "w") as f:
                f.write("\n".join(meta) + "\n")
            os.rename(base + ".meta.tmp", base + ".meta")
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".eml.tmp", base + ".eml")
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == args.user and auth_data.password.decode() == args.password)
        if ok:
            session.test_mech = mechanism
            session.test_login = args.user
        return AuthResult(success=ok, handled=False)

    def client_name(tls):
        cert = tls.getpeercert() if tls else None
        for rdn in (cert or {}).get("subject", ()):
            for key, value in rdn:
                if key == "commonName":
                    return value
        return ""

    ctx = None
    if args.tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        if args.client_ca:
            ctx.verify_mode = ssl.CERT_OPTIONAL
            ctx.load_verify_locations(args.client_ca)

    all_mechs = {"PLAIN", "LOGIN"}
    exclude = all_mechs - set(args.mechs.split(",")) if args.mechs else set()

    def factory():
        kwargs = dict(hostname="testserver", auth_require_tls=False, auth_exclude_mechanism=exclude,
                      decode_data=False)
        if args.user:
            kwargs["authenticator"] = authenticator
        if args.tls == "starttls":
            kwargs["tls_context"] = ctx
        return SMTP(Handler(), **kwargs)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", 0, ssl=ctx if args.tls == "implicit" else None))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()
    server.close()


def parse(path):
    with open(path, "rb") as f:
        m = email.message_from_binary_file(f, policy=email.policy.default)
    frm = m["From"].addresses[0]
    print("from_name=" + frm.display_name)
    print("from_addr=" + frm.addr_spec)
    for key in ("Reply-To", "Sender", "Subject", "User-Agent", "To", "Content-Transfer-Encoding"):
        if m[key] is not None:
            print(key.lower() + "=" + str(m[key]))
    print("content_type=" + m.get_content_type())
    print("charset=" + str(m.get_content_charset()))
    body = m.get_body(preferencelist=("plain",))
    for line in body.get_content().splitlines():
        print("body=" + line)
    for part in m.iter_attachments():
        print("attachment=%s|%s" % (part.get_filename(), part.get_content_type()))


if __name__ == "__main__":
    if sys.argv[1] == "parse":
        parse(sys.argv[2])
        sys.exit(0)
    p = argparse.ArgumentParser()
    p.add_argument("command")
    p.add_argument("dir")
    p.add_argument("--tls", choices=["starttls", "implicit"])
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--mechs")
    p.add_argument("--refuse")
    p.add_argument("--client-ca")
    serve(p.parse_args())
