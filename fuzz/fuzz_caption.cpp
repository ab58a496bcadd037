// The rich text of any caption (the input as UTF-16). It is one span whose only markup is
// <u> around each marked character and the four entities; read back as plain text it shows
// the caption with its access-key marks taken out ("&&" shows "&", a last lone "&" nothing).
#include "controls/CaptionLabel.h"

#include <QString>
#include <cstdlib>

namespace {

const QString Open = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
const QString Close = QStringLiteral("</span>");

// The text a reader sees, and how many characters are underlined.
QString shown(const QString& caption, int& marked) {
    QString out;
    marked = 0;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            out += caption[i];
            continue;
        }
        if (++i == caption.size())
            break;
        if (caption[i] != u'&')
            ++marked;
        out += caption[i];
    }
    return out;
}

// Plain text of the markup, counting the underlines; aborts on markup it does not expect.
QString plain(QStringView markup, int& underlined) {
    QString out;
    underlined = 0;
    bool open = false;
    static const std::pair<QStringView, QChar> entities[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}};
    while (!markup.isEmpty()) {
        if (markup.startsWith(u"<u>")) {
            if (open)
                std::abort();
            open = true;
            ++underlined;
            markup = markup.sliced(3);
        } else if (markup.startsWith(u"</u>")) {
            if (!open)
                std::abort();
            open = false;
            markup = markup.sliced(4);
        } else if (markup.front() == u'<' || markup.front() == u'>' || markup.front() == u'"') {
            std::abort();
        } else if (markup.front() == u'&') {
            bool known = false;
            for (const auto& [entity, c] : entities) {
                if (markup.startsWith(entity)) {
                    out += c;
                    markup = markup.sliced(entity.size());
                    known = true;
                    break;
                }
            }
            if (!known)
                std::abort();
        } else {
            out += markup.front();
            markup = markup.sliced(1);
        }
    }
    if (open)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString caption(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < caption.size(); ++i)
        caption[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    const QString rich = velmora::CaptionLabel::richText(caption);
    if (!rich.startsWith(Open) || !rich.endsWith(Close) || rich.size() < Open.size() + Close.size())
        std::abort();
    int marked = 0;
    int underlined = 0;
    const QString expected = shown(caption, marked);
    const QString text =
        plain(QStringView(rich).sliced(Open.size(), rich.size() - Open.size() - Close.size()),
              underlined);
    if (text != expected || underlined != marked)
        std::abort();
    return 0;
}
