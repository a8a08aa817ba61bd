"""Reads a mail file with Python's email package (policy.default) and prints
as JSON what a mail program would see: the defects of every part, the
headers, the Subject decoded, and the HTML part decoded by its charset."""
import json
import sys
from email import message_from_bytes, policy


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    msg = message_from_bytes(raw, policy=policy.default)
    parts = list(msg.walk())
    html = [p for p in parts if p.get_content_type() == "text/html"]
    out = {
        "defects": [[type(d).__name__ for d in p.defects] for p in parts],
        "header_names": list(msg.keys()),
        "subject": str(msg["Subject"]),
        "to": str(msg["To"]),
        "content_type": msg.get_content_type(),
        "parts": len(parts),
        "subject_lines": sum(1 for line in raw.split(b"\r\n") if line.lower().startswith(b"subject:")),
    }
    if html:
        out["charset"] = html[0].get_content_charset()
        out["cte"] = html[0].get("Content-Transfer-Encoding", "")
        out["html"] = html[0].get_content()
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
