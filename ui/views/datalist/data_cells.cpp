/*
 * Turns store entries into cell texts. A clock that tolerates wrap-around maps 32-bit time stamps
 * to wall milliseconds, and small formatters render times, intervals, data bytes, PGN names and
 * the parts of an NMEA 0183 sentence. Apart from TimeReference's last stamp and wall time, the
 * functions keep no state.
 */
#include "ui/views/datalist/data_cells.h"

#include "protocol/n183_sentence.h"
#include "protocol/n2k_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ui::datalist {

namespace {

constexpr const char* kUnknownName = "[Unknown]";

// Division that rounds toward minus infinity, unlike C++ truncation: FloorDiv(-1, 1000) is -1
// where -1 / 1000 is 0, so FormatTime splits -1 ms into second -1 and millisecond 999.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

TimeReference::TimeReference(uint32_t firstTimeStamp, int64_t wallMilliseconds)
    : m_lastStamp(firstTimeStamp), m_lastMs(wallMilliseconds)
{
}

int64_t TimeReference::At(uint32_t timeStamp) const
{
    // The unsigned subtraction wraps and the int32 cast reads the distance as signed: a last stamp
    // of 4294967040 and a new stamp of 256 give 512, so the new stamp is 512 ms later across the
    // wrap.
    return m_lastMs + static_cast<int32_t>(timeStamp - m_lastStamp);
}

int64_t TimeReference::Count(uint32_t timeStamp)
{
    // Moving the base to this stamp keeps the next difference small enough for the int32 cast.
    m_lastMs = At(timeStamp);
    m_lastStamp = timeStamp;
    return m_lastMs;
}

std::string FormatTime(int64_t ms, const LocalTimeFn& toLocal)
{
    const int64_t seconds = FloorDiv(ms, 1000);
    const auto millis = static_cast<int>(ms - seconds * 1000);
    // An empty toLocal is treated like a failed conversion.
    const std::optional<LocalTimeOfDay> local = toLocal ? toLocal(seconds) : std::nullopt;
    const LocalTimeOfDay shown = local.value_or(LocalTimeOfDay{-1, -1, -1});
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", shown.hours, shown.minutes, shown.seconds, millis);
    return text;
}

std::string FormatInterval(double meanMs, IntervalForm form)
{
    if (meanMs == 0)
        return {};
    const double seconds = meanMs / 1000;
    char text[64];
    // Hertz is the reciprocal of the mean in seconds: a 250 ms mean gives "4.00".
    std::snprintf(text, sizeof text, "%.2f", form == IntervalForm::Seconds ? seconds : 1 / seconds);
    return text;
}

std::string FormatData(const uint8_t* data, uint32_t length)
{
    std::string text;
    const uint32_t shown = std::min<uint32_t>(length, 8);
    for (uint32_t i = 0; i < shown; ++i) {
        char byte[4];
        // Each byte takes three characters plus the terminator, which exactly fills the four-byte
        // buffer.
        std::snprintf(byte, sizeof byte, "%02X ", data[i]);
        text += byte;
    }
    if (length > 8)
        text += "...";
    return text;
}

std::string N2KName(uint32_t pgn)
{
    const PGNDef_s* def = FindPGNDef(pgn);
    return def != nullptr && def->name != nullptr ? def->name : kUnknownName;
}

std::string SentenceText(const N183Msg_s& sentence)
{
    const size_t length = std::min<size_t>(sentence.length, kN183MaxSentenceLength);
    // strnlen stops at the first zero byte within the capped length, so the text ends there even
    // if the length field says more.
    return std::string(sentence.text, strnlen(sentence.text, length));
}

N183Texts SplitForColumns(const N183Msg_s& sentence)
{
    // Splitting writes zero bytes into the text, so it works on a copy.
    N183Msg_s copy = sentence;
    N183MsgView_s view{};
    MakeSentenceView(copy, view);
    N183Fields_s fields{};
    SplitSentence(view, fields);
    N183Texts texts;
    texts.talker = fields.talker;
    texts.formatter = view.text + fields.formatterOffset;
    const N183SentenceDef_s* def = FindSentenceDef(texts.formatter.c_str());
    texts.name = def != nullptr && def->name != nullptr ? def->name : kUnknownName;
    return texts;
}

}  // namespace ui::datalist
