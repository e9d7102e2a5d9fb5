#include "ini_entry.h"

#include <vector>

namespace kojiban {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

struct Line {
    qsizetype start = 0;   // first character after leading blanks
    qsizetype end = 0;     // one past the last character
    qsizetype equals = -1; // the first '=' outside quotes
};

// Splits the text into logical lines as QSettings does: quotes and a backslash may carry a line
// over a line break, a ';' starts a comment at the start of a line and ends the line elsewhere.
std::vector<Line> logicalLines(const QByteArray &ini) {
    std::vector<Line> lines;
    const qsizetype size = ini.size();
    qsizetype pos = ini.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (pos < size) {
        Line line;
        while (pos < size && (isSpace(ini[pos]) || ini[pos] == '\n' || ini[pos] == '\r'))
            ++pos;
        line.start = pos;
        bool inQuotes = false;
        while (pos < size) {
            const char c = ini[pos];
            if ((c == '\n' || c == '\r') && !inQuotes)
                break;
            if (c == ';' && !inQuotes) {
                if (pos == line.start) { // a comment line
                    while (pos < size && ini[pos] != '\n' && ini[pos] != '\r')
                        ++pos;
                    line.start = pos;
                    line.equals = -1;
                }
                break;
            }
            if (c == '=' && !inQuotes && line.equals < 0)
                line.equals = pos;
            else if (c == '"')
                inQuotes = !inQuotes;
            else if (c == '\\' && pos + 1 < size)
                ++pos;
            ++pos;
        }
        line.end = pos;
        if (line.end > line.start)
            lines.push_back(line);
        // Skip what QSettings skips after a ';' that ends a line: the rest of it.
        if (pos < size && ini[pos] == ';')
            while (pos < size && ini[pos] != '\n' && ini[pos] != '\r')
                ++pos;
    }
    return lines;
}

// The section a header line opens, as text; nothing for a line that is not a header.
std::optional<QByteArray> sectionOf(const QByteArray &ini, const Line &line) {
    if (ini[line.start] != '[')
        return std::nullopt;
    const qsizetype close = ini.indexOf(']', line.start);
    const qsizetype last = close >= 0 && close < line.end ? close : line.end;
    return ini.mid(line.start + 1, last - line.start - 1).trimmed();
}

QByteArray keyOf(const QByteArray &ini, const Line &line) {
    return ini.mid(line.start, line.equals - line.start).trimmed();
}

// A value in QSettings' INI form: quotes, backslash escapes, unquoted ',' between the items of a
// list, '@' before a typed value. Anything else than one plain text is Foreign, and so is a form
// that is legal there but that this reader does not need and therefore does not decode.
IniEntry decodeValue(const QByteArray &raw) {
    const IniEntry foreign{IniEntry::State::Foreign, {}};
    QByteArray bytes;
    bool inQuotes = false;
    qsizetype lastKept = 0; // trailing unquoted blanks are dropped
    qsizetype i = 0;
    while (i < raw.size() && isSpace(raw[i]))
        ++i;
    for (; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            lastKept = bytes.size();
            continue;
        }
        if (c == ',' && !inQuotes)
            return foreign; // a list
        if (c == '\\') {
            if (++i == raw.size())
                return foreign;
            switch (raw[i]) {
            case '\\':
                bytes += '\\';
                break;
            case '"':
                bytes += '"';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            default:
                return foreign;
            }
            lastKept = bytes.size();
            continue;
        }
        if (c == '\n' || c == '\r')
            return foreign;
        bytes += c;
        if (inQuotes || !isSpace(c))
            lastKept = bytes.size();
    }
    if (inQuotes)
        return foreign;
    bytes.truncate(lastKept);
    if (bytes.startsWith('@')) {
        if (!bytes.startsWith("@@"))
            return foreign; // @Invalid(), @Variant(...), @ByteArray(...) and the like
        bytes.remove(0, 1);
    }
    return {IniEntry::State::Text, QString::fromUtf8(bytes)};
}

// The value in the form QSettings writes a plain text, so that both read it back unchanged.
std::optional<QByteArray> encodeValue(const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    QByteArray body;
    bool quote = value.isEmpty() || isSpace(utf8.front()) || isSpace(utf8.back());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            body += "\\\\";
            break;
        case '"':
            body += "\\\"";
            break;
        case '\n':
            body += "\\n";
            break;
        case '\r':
            body += "\\r";
            break;
        case '\t':
            body += "\\t";
            break;
        case ';':
        case ',':
        case '=':
            quote = true;
            body += c;
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return std::nullopt;
            body += c;
        }
    }
    if (body.startsWith('@'))
        body.prepend('@');
    return quote ? '"' + body + '"' : body;
}

} // namespace

IniEntry findIniEntry(const QByteArray &ini, const QString &section, const QString &key) {
    const QByteArray wantedSection = section.toUtf8();
    const QByteArray wantedKey = key.toUtf8();
    IniEntry found;
    bool inSection = false;
    for (const Line &line : logicalLines(ini)) {
        if (const auto name = sectionOf(ini, line)) {
            inSection = *name == wantedSection;
            continue;
        }
        if (inSection && line.equals >= 0 && keyOf(ini, line) == wantedKey)
            found = decodeValue(ini.mid(line.equals + 1, line.end - line.equals - 1));
    }
    return found;
}

std::optional<QByteArray> setIniEntry(const QByteArray &ini, const QString &section,
                                      const QString &key, const QString &value) {
    const std::optional<QByteArray> encoded = encodeValue(value);
    if (!encoded)
        return std::nullopt;
    const QByteArray wantedSection = section.toUtf8();
    const QByteArray wantedKey = key.toUtf8();
    const QByteArray entryLine = wantedKey + '=' + *encoded;

    std::optional<Line> entry;
    std::optional<Line> header;
    bool inSection = false;
    for (const Line &line : logicalLines(ini)) {
        if (const auto name = sectionOf(ini, line)) {
            inSection = *name == wantedSection;
            if (inSection && !header)
                header = line;
            continue;
        }
        if (inSection && line.equals >= 0 && keyOf(ini, line) == wantedKey)
            entry = line;
    }

    QByteArray result = ini;
    if (entry)
        return result.replace(entry->start, entry->end - entry->start, entryLine);
    if (header) {
        qsizetype after = ini.indexOf('\n', header->end);
        if (after < 0) {
            result += '\n';
            after = result.size() - 1;
        }
        return result.insert(after + 1, entryLine + '\n');
    }
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += '\n';
    if (!result.isEmpty())
        result += '\n';
    return result + '[' + wantedSection + "]\n" + entryLine + '\n';
}

} // namespace kojiban
