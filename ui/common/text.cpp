/*
 * Converts between QString and Windows-1252 bytes, sending every character through
 * platform::cp1252. Decoding maps each byte to one UTF-16 unit. Encoding first turns the text into
 * code points, so a surrogate pair is judged as one character.
 */
#include "ui/common/text.h"

#include "platform/cp1252.h"

#include <QList>

#include <algorithm>

namespace ui {

namespace {

std::u32string CodePoints(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

}  // namespace

QString FromCp1252(std::string_view text)
{
    // One byte always gives one unit, so the string is sized once and filled in place.
    QString decoded(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = decoded.data();
    for (const char c : text)
        *out++ = QChar(static_cast<char16_t>(platform::cp1252::Decode(static_cast<unsigned char>(c))));
    return decoded;
}

std::string ToCp1252(const QString& text)
{
    return platform::cp1252::EncodeText(CodePoints(text));
}

std::optional<std::string> ToCp1252Exact(const QString& text)
{
    const std::u32string codePoints = CodePoints(text);
    // Every code point is checked before any encoding, so a text the code page cannot hold whole
    // gives nothing.
    if (!std::all_of(codePoints.begin(), codePoints.end(), platform::cp1252::CanEncode))
        return std::nullopt;
    return platform::cp1252::EncodeText(codePoints);
}

std::size_t ToCp1252Field(const QString& text, char* field, std::size_t size)
{
    // The field's bound and terminator are handled by platform::cp1252::EncodeToField.
    return platform::cp1252::EncodeToField(CodePoints(text), field, size);
}

}  // namespace ui
