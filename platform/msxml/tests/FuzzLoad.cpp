// Fuzz entry point of the XML loader: loads each file named on the command
// line and, when that succeeds, walks, queries, edits and serialises the
// document. Exits 0 whatever the files hold; a crash or a sanitizer report is
// the fault it looks for.
#include "platform/msxml/Dom.h"
#include "platform/vb/Error.h"
#include <QString>

namespace {

void exercise(const QString &path)
{
    msxml::Document doc = msxml::Document::create();
    if (!doc.load(path)) {
        (void)doc.parseError().reason;
        return;
    }
    (void)doc.xml();
    const msxml::NodeList all = doc.selectNodes(QStringLiteral("//*"));
    const int n = std::min(all.length(), 1000);
    for (int i = 0; i < n; ++i) {
        msxml::Node node = all.item(i);
        (void)node.nodeName();
        (void)node.attributes().length();
        (void)node.attributes().item(0);
        (void)node.childNodes().length();
    }
    (void)doc.text();
    const msxml::Node copy = doc.documentElement().cloneNode(true);
    doc.documentElement().appendChild(doc.createElement(QStringLiteral("added")));
    (void)copy.xml();
    msxml::Document other = msxml::Document::create();
    other.appendChild(copy);
    (void)other.xml();
}

}  // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        try {
            exercise(QString::fromLocal8Bit(argv[i]));
        } catch (const vb::Error &) {
        }
    }
    return 0;
}
