/*
 * Tests the NMEA 0183 sentence splitter and its neighbours. SplitSentence fills an N183Fields_s
 * from a message view with the start character, the talker, the formatter offset and the field
 * starts, and N183FieldText reads one field back by index through the view the fields point at.
 * Read and SplitText turn that result into plain strings so each test compares values. Further
 * tests cover FindSentenceDef's lookup by formatter, CopySentence's bounded copy into an
 * N183Msg_s, and MakeSentenceView. SentenceBuffer gives a zeroed 300-byte record, and ExactBuffer
 * gives heap bytes with no zero byte after them, so any read past the view shows under
 * AddressSanitizer.
 */
#include "protocol/n183_sentence.h"
#include "tests/protocol/n183_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// A split sentence as owned strings, so expectations compare values rather than pointers into the
// buffer the splitter wrote into.
struct Split {
    std::string talker;
    std::string formatter;
    std::vector<std::string> fields;
    int formatterOffset;
};

Split Read(const N183Fields_s& f)
{
    // The formatter is read as a C string from the view's text at formatterOffset, so this depends
    // on the splitter leaving a zero byte after the formatter.
    Split s{f.talker, f.view->text + f.formatterOffset, {}, f.formatterOffset};
    for (unsigned k = 0; k < f.fieldCount; ++k)
        s.fields.emplace_back(N183FieldText(f, k));
    return s;
}

// Splits text held in a zeroed SentenceBuffer; the check matters because N183FieldText reads the
// fields through f.view.
Split SplitText(std::string_view text)
{
    SentenceBuffer b(text);
    N183Fields_s f;
    SplitSentence(b.view, f);
    EXPECT_EQ(f.view, &b.view);
    return Read(f);
}

// NumberedFields(3) gives "$GPXDR,0,1,2": each field holds its own index, so a cut position shows
// directly in the field text.
std::string NumberedFields(int count)
{
    std::string s = "$GPXDR";
    for (int k = 0; k < count; ++k)
        s.append(",").append(std::to_string(k));
    return s;
}

TEST(SplitSentence, RmcGivesTalkerFormatterAndElevenFieldsWithoutTheChecksum)
{
    SentenceBuffer b("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    N183Fields_s f;
    SplitSentence(b.view, f);
    EXPECT_EQ(f.startChar, '$');
    EXPECT_STREQ(f.talker, "GP");
    EXPECT_EQ(f.formatterOffset, 3);
    EXPECT_STREQ(b.msg.text + f.formatterOffset, "RMC");
    EXPECT_THAT(Read(f).fields, ElementsAre("123519", "A", "4807.038", "N", "01131.000", "E", "022.4", "084.4",
                                            "230394", "003.1", "W"));
    // Index 11 is one past the eleven fields, so the lookup gives nullptr instead of text; the
    // "*6A" checksum was cut off the last field "W".
    EXPECT_EQ(N183FieldText(f, 11), nullptr);
    EXPECT_EQ(f.reserved, 0u);
}

TEST(SplitSentence, ProprietarySentenceHasTalkerPAndFormatterAtTwo)
{
    // With a P talker the talker is that single character, and the formatter starts at offset 2
    // and runs to the first comma ("QMVABC").
    const Split s = SplitText("$PQMVABC,1,2");
    EXPECT_EQ(s.talker, "P");
    EXPECT_EQ(s.formatterOffset, 2);
    EXPECT_EQ(s.formatter, "QMVABC");
    EXPECT_THAT(s.fields, ElementsAre("1", "2"));
}

TEST(SplitSentence, FinalCommaOpensNoField)
{
    EXPECT_THAT(SplitText("$GPAAM,A,").fields, ElementsAre("A"));
    // Three commas give two empty fields, not three: the final comma opens no field.
    EXPECT_THAT(SplitText("$GPAAM,,,").fields, ElementsAre("", ""));
}

TEST(SplitSentence, StopsAfterTheTwentySixthFieldLeavingTheRestUnsplit)
{
    // With 30 fields, fields 0 to 24 are cut normally and the 26th (index 25) keeps the rest of
    // the text, commas included.
    const Split s = SplitText(NumberedFields(30));
    ASSERT_EQ(s.fields.size(), 26u);
    EXPECT_EQ(s.fields[24], "24");
    EXPECT_EQ(s.fields[25], "25,26,27,28,29");
}

TEST(SplitSentence, EmptyTwentySixthFieldIsStillCutAtItsComma)
{
    // 27 commas and then "rest": field 25 starts after the 26th comma and still ends at the 27th,
    // so it is empty and does not run on to ",rest".
    const Split s = SplitText("$GPXDR" + std::string(25, ',') + ",,rest");
    ASSERT_EQ(s.fields.size(), 26u);
    EXPECT_EQ(s.fields[25], "");
}

TEST(SplitSentence, ShortSentencesGiveAnEmptyFormatterInsideTheText)
{
    struct Case {
        const char* text;
        const char* talker;
        int formatterOffset;
    } cases[] = {{"$GP", "GP", 3}, {"$G", "G", 2}, {"$", "", 1}, {"", "", 0}, {"$P", "P", 2}};
    for (const Case& c : cases) {
        const Split s = SplitText(c.text);
        EXPECT_EQ(s.talker, c.talker) << c.text;
        EXPECT_EQ(s.formatterOffset, c.formatterOffset) << c.text;
        EXPECT_EQ(s.formatter, "") << c.text;
        EXPECT_TRUE(s.fields.empty()) << c.text;
    }
}

TEST(SplitSentence, UsesOnlyTheViewsLengthWhateverFollowsInTheBuffer)
{
    // The view covers only "$GPHDT,98", so the splitter stops at length 9 and terminates there,
    // where the buffer holds '.', giving field "98".
    ExactBuffer b("$GPHDT,98.3,T*1B", 9);
    N183Fields_s f;
    SplitSentence(b.view, f);
    EXPECT_STREQ(b.view.text + f.formatterOffset, "HDT");
    EXPECT_THAT(Read(f).fields, ElementsAre("98"));
}

TEST(SplitSentence, FullUnterminatedBufferIsCutInsideIt)
{
    // 300 bytes with no zero byte: the last byte (index 299) gives way to the terminator, and
    // field 3 starts at 16, so it holds 299 - 16 = 283 x's.
    std::string text = "$GPTXT,01,01,02," + std::string(300, 'x');
    text.resize(300);
    ExactBuffer b(text);
    N183Fields_s f;
    SplitSentence(b.view, f);
    const Split s = Read(f);
    ASSERT_EQ(s.fields.size(), 4u);
    EXPECT_EQ(s.fields[3], std::string(299 - 16, 'x'));
}

TEST(SplitSentence, LengthBeyondTheCapacityIsBoundedByTheCapacity)
{
    // The claimed length of 5000 is bounded by the 12 bytes held; the last byte 'C' becomes the
    // terminator, and the comma left before it opens no field.
    ExactBuffer b("$IIMTW,9.5,C", 5000);
    N183Fields_s f;
    SplitSentence(b.view, f);
    EXPECT_THAT(Read(f).fields, ElementsAre("9.5")) << "the last character gives way to the zero byte";
}

TEST(SplitSentence, FieldStartingPastCharacter255IsNotRecorded)
{
    std::string text = "$GPXDR";
    for (int k = 0; k < 15; ++k)
        text += "," + std::string(20, static_cast<char>('a' + k));
    ExactBuffer b(text);
    N183Fields_s f;
    SplitSentence(b.view, f);
    const Split s = Read(f);
    ASSERT_EQ(s.fields.size(), 12u) << "field 12 would start at 259";
    EXPECT_EQ(s.fields[11], std::string(20, 'l'));
}

TEST(SplitSentence, ViewWithoutTextSplitsIntoNothing)
{
    // Null text with length 10: nothing is read, fieldCount stays 0, yet the view is still
    // recorded.
    N183MsgView_s view{0, 10, 0, nullptr};
    N183Fields_s f;
    SplitSentence(view, f);
    EXPECT_EQ(f.view, &view);
    EXPECT_EQ(f.fieldCount, 0);
    EXPECT_EQ(N183FieldText(f, 0), nullptr);
}

TEST(FindSentenceDef, FindsByFormatterOnly)
{
    ASSERT_NE(FindSentenceDef("MWV"), nullptr);
    EXPECT_STREQ(FindSentenceDef("MWV")->name, "Wind Speed and Angle (Relative)");
    ASSERT_NE(FindSentenceDef("ZZU"), nullptr);
    EXPECT_STREQ(FindSentenceDef("ZZU")->name, "Time, UTC");
    ASSERT_NE(FindSentenceDef("AAM"), nullptr);
    EXPECT_STREQ(FindSentenceDef("AAM")->key, "GPAAM");
    // Lookup takes the bare formatter only, so a whole key, a shorter or longer name, a trailing
    // CR LF, high bytes, names below AAM or above ZZU, an empty string and nullptr all give
    // nullptr.
    for (const char* missing : {"XYZ", "", "GPRMC", "RM", "RMCX", "RMC\r\n", "\xB0\xFF", "AAA", "ZZZ"})
        EXPECT_EQ(FindSentenceDef(missing), nullptr) << missing;
    EXPECT_EQ(FindSentenceDef(nullptr), nullptr);
}

TEST(CopySentence, CutsAt299CharactersAndAlwaysTerminates)
{
    const std::string text(350, 'A');
    ExactBuffer in(text);
    in.view.timeStamp = 1234;
    N183Msg_s out;
    // Filling the record with 0x55 first means a missing terminator or an uncopied length would
    // show; 350 characters are cut to 299, leaving the terminator inside the 300-byte text.
    std::memset(&out, 0x55, sizeof out);
    CopySentence(in.view, out);
    EXPECT_EQ(out.timeStamp, 1234u);
    EXPECT_EQ(out.length, 299u);
    EXPECT_EQ(std::string(out.text), std::string(299, 'A'));
}

TEST(CopySentence, NeverReadsPastTheViewsCapacity)
{
    ExactBuffer in("$GPHDT", 1000);
    N183Msg_s out;
    // The view claims 1000 bytes but holds 6, so the copy is bounded by the capacity; the second
    // copy, from a view with null text, still gives length 0 and an empty string.
    CopySentence(in.view, out);
    EXPECT_EQ(out.length, 6u);
    EXPECT_STREQ(out.text, "$GPHDT");

    N183MsgView_s none{7, 40, 300, nullptr};
    CopySentence(none, out);
    EXPECT_EQ(out.length, 0u);
    EXPECT_STREQ(out.text, "");
}

TEST(MakeSentenceView, ViewsTheRecordsText)
{
    N183Msg_s msg{};
    msg.timeStamp = 99;
    msg.length = 12;
    N183MsgView_s view;
    MakeSentenceView(msg, view);
    EXPECT_EQ(view.timeStamp, 99u);
    EXPECT_EQ(view.length, 12u);
    // Capacity is the record's 300-byte text array, and the view's text points into the record
    // itself.
    EXPECT_EQ(view.capacity, 300u);
    EXPECT_EQ(view.text, msg.text);
}

}  // namespace
