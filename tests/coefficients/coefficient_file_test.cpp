/*
 * Checks the reading of coefficient files, both what is decoded and how a failure is worded and
 * located. The bytes of a file are built from lists of words or fields, written into a temporary
 * directory and opened through a FileSystem rooted there. From then on the order matters: the
 * header record is read first, then element records one at a time, with the question for the end
 * asked between reads. Some tests change the file on disk while it is open, so the test and the
 * reader must be working on the same file.
 */
#include "keldo/coefficients/coefficient_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "keldo/errors.hpp"
#include "keldo/io/make_file_system.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace keldo {
namespace {

using namespace std::string_literals;
using testing::CoefficientText;
using testing::ElementFields;
using testing::ElementRecordBytes;
using testing::HeaderFields;
using testing::HeaderRecordBytes;
using testing::SampleElement;
using testing::SampleHeader;

// Relative to the temporary directory. The failures are expected to start their location with this
// same text, not with the full path on disk.
constexpr const char* kPath = "lowprec/mars.1997";

// Gives each test its own directory and a file system on it. A second call of Open in one test
// writes over the file of the first, so tests that compare two files finish reading one before
// they open the next.
class CoefficientFileTest : public ::testing::Test {
 protected:
  // Writes `bytes` as lowprec/mars.1997 and opens it.
  CoefficientFile Open(const std::string& bytes) {
    testing::WriteBytes(dir_ / kPath, bytes);
    return OpenCoefficientFile(*files_, kPath);
  }

  // The failure of reading a header record of `words` with K satellites.
  template <typename Failure>
  Failure HeaderFailure(const std::vector<std::string>& words, int k) {
    // Only the type named by the template argument is caught. A failure of another type leaves
    // this method and fails the test, so the caller checks the type as well as the text.
    CoefficientFile file = Open(HeaderRecordBytes(words));
    try {
      ReadCoefficientHeader(file, k);
    } catch (const Failure& failure) {
      return failure;
    }
    ADD_FAILURE() << "the header read did not fail as expected";
    // Reached only after the failure above is recorded. It gives the caller an object to compare,
    // so the test goes on to its next case.
    return Failure("");
  }

  // A file of a mars header and one element record; returns the record.
  ElementRecord ReadOne(const ElementFields& fields) {
    CoefficientFile file =
        Open(HeaderRecordBytes(SampleHeader(1, 2, 1997, 1)) + ElementRecordBytes(fields));
    // The header has to be read although its values are dropped, because the element record starts
    // where the header record ends.
    ReadCoefficientHeader(file, 2);
    return ReadElementRecord(file);
  }

  // Declared before files_, whose initializer asks it for the path. Members are built in the order
  // of declaration, so swapping the two would use a directory that does not exist yet.
  testing::TempDir dir_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem(dir_.Path());
};

// The 3K+4 = 10 words of a header for K = 2: two unused ones, two idn, two freq, two dellt, then
// ienrf and djori.
std::vector<std::string> MarsWords() {
  return {"W1", "W2", "401", "402", "0.5", "0.25", "1.5", "3", "2", "2450449.5"};
}

TEST_F(CoefficientFileTest, DecodesAHeaderAndZeroesEntriesPastK) {
  CoefficientFile file = Open(HeaderRecordBytes(MarsWords()));
  const CoefficientHeader header = ReadCoefficientHeader(file, 2);
  EXPECT_THAT(header.idn, ::testing::ElementsAre(401, 402, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(header.freq, ::testing::ElementsAre(0.5, 0.25, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(header.dellt, ::testing::ElementsAre(1.5, 3.0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(header.ienrf, 2);
  // Comparing the bits asks for exactly the same double, with no tolerance for a decoder that is
  // off in the last place.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(header.djori), std::bit_cast<std::uint64_t>(2450449.5));
}

// With K = 8 no entry is left to be zeroed, so this is the upper end of the arrays. An off-by-one
// in the word positions would show as a wrong idn or a zero in the last entries.
TEST_F(CoefficientFileTest, FillsEveryEntryForSaturne) {
  CoefficientFile file = Open(HeaderRecordBytes(SampleHeader(3, 8, 2004, 5)));
  const CoefficientHeader header = ReadCoefficientHeader(file, 8);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(header.idn[i], 301 + static_cast<int>(i));
    EXPECT_NE(header.freq[i], 0.0);
    EXPECT_NE(header.dellt[i], 0.0);
  }
  EXPECT_EQ(header.ienrf, 5);
}

TEST_F(CoefficientFileTest, SpacingAndLineEndsAroundHeaderWordsDoNotMatter) {
  const std::string plain = HeaderRecordBytes(MarsWords());
  std::string padded = "    W1     W2  401 402    0.5 0.25 1.5   3 2 2450449.5";
  // Leaves room for the five bytes added next, so that the record comes out at exactly RecordSize.
  padded.resize(RecordSize - 5, ' ');
  // The s suffix keeps the three NUL bytes. As a plain C string the text would end at the first of
  // them and the record would be three bytes short.
  padded += "\r\n\0\0\0"s;
  std::string words_after_djori = plain;
  words_after_djori.replace(60, 16, "ignored 1.5D+03x");  // words 11 on are never read

  for (const std::string& bytes : {padded, words_after_djori}) {
    ASSERT_EQ(bytes.size(), RecordSize);
    CoefficientFile expected_file = Open(plain);
    const CoefficientHeader expected = ReadCoefficientHeader(expected_file, 2);
    CoefficientFile file = Open(bytes);
    const CoefficientHeader header = ReadCoefficientHeader(file, 2);
    EXPECT_EQ(header.idn, expected.idn);
    EXPECT_EQ(header.freq, expected.freq);
    EXPECT_EQ(header.dellt, expected.dellt);
    EXPECT_EQ(header.ienrf, expected.ienrf);
    EXPECT_EQ(header.djori, expected.djori);
  }
}

// One malformed header and the failure it must give. The index in the location counts from 1, so
// freq[1] names what the decoded header holds as freq[0].
struct HeaderFailureCase {
  std::vector<std::string> words;
  std::string message;
  std::string location;
};

TEST_F(CoefficientFileTest, RejectsHeaderWordsQuotingThemAsExtracted) {
  const std::string at = std::string(kPath) + ": header, ";
  const std::vector<HeaderFailureCase> cases = {
      // A tab alone joins freq[1] and freq[2] into one word.
      {{"W1", "W2", "401", "402", "0.5\t0.25", "1.5", "3", "2", "2450449.5"},
       "'0.5\t0.25' is not a valid floating point value",
       at + "freq[1]"},
      // Joined unused words move idn[1] onto "402" and idn[2] onto a real.
      {{"W1\tW2", "401", "402", "0.5", "0.25", "1.5", "3", "2", "2450449.5"},
       "'0.5' is not a valid integer value",
       at + "idn[2]"},
      {{"W1", "W2", "401\t402", "0.5", "0.25", "1.5", "3", "2", "2450449.5", "x"},
       "'401\t402' is not a valid integer value",
       at + "idn[1]"},
      // 3K+3 words: djori is missing and quoted as an empty text.
      {{"W1", "W2", "401", "402", "0.5", "0.25", "1.5", "3", "2"},
       "'' is not a valid floating point value",
       at + "djori"},
      // No "D" substitution in a header.
      {{"W1", "W2", "401", "402", "1.5D+03", "0.25", "1.5", "3", "2", "2450449.5"},
       "'1.5D+03' is not a valid floating point value",
       at + "freq[1]"},
      {{"W1", "W2", "401", "402", "0.5", "0.25", "1.5", "3", "2.0", "2450449.5"},
       "'2.0' is not a valid integer value",
       at + "ienrf"},
      {{"W1", "W2", "401", "402", "0.5", "0.25", "1.5", "--3", "2", "2450449.5"},
       "'--3' is not a valid floating point value",
       at + "dellt[2]"},
  };
  for (const HeaderFailureCase& c : cases) {
    const EConvertError failure = HeaderFailure<EConvertError>(c.words, 2);
    EXPECT_EQ(failure.Message(), c.message);
    EXPECT_EQ(failure.Location(), c.location);
  }
}

// A number that is well formed but too large is a different exception type from a malformed one,
// hence the other template argument here.
TEST_F(CoefficientFileTest, HeaderRealBeyondDoubleIsAnOverflow) {
  std::vector<std::string> words = MarsWords();
  words[9] = "1E309";  // djori: within the extended range, beyond double
  const EOverflow failure = HeaderFailure<EOverflow>(words, 2);
  EXPECT_EQ(failure.Message(), "Floating point overflow");
  EXPECT_EQ(failure.Location(), std::string(kPath) + ": header, djori");
}

TEST_F(CoefficientFileTest, HandsElementTextsOnAsStoredButForTheFirstD) {
  ElementFields fields = SampleElement(1, 1997);
  fields.t0 = "2450449.5";
  fields.coefficients[0] = " 0.1234567890D+01";
  fields.coefficients[1] = " 0.1234567890E+01";
  // Nine bytes for a field of 17. The expected text below has eleven spaces in front: the three
  // given here and eight that the fixture adds to fill the field on the left.
  fields.coefficients[2] = "   1.5   ";
  fields.coefficients[3] = "     .5D0        ";
  fields.coefficients[19] = " 0.1000000000E-50";  // becomes 0 in single: passes
  const std::string bytes = ElementRecordBytes(fields);
  const ElementRecord record = ReadOne(fields);

  EXPECT_EQ(TextOf(record.t0), "2450449.5");
  EXPECT_EQ(TextOf(record.cmx[0]), " 0.1234567890E+01");
  EXPECT_EQ(TextOf(record.cmx[1]), " 0.1234567890E+01");
  EXPECT_EQ(TextOf(record.cmx[2]), "           1.5   ");
  EXPECT_EQ(TextOf(record.cmx[3]), "     .5E0        ");
  EXPECT_EQ(TextOf(record.cfy[3]), " 0.1000000000E-50");
  // The untouched fields are the record's own bytes, in file order.
  EXPECT_EQ(TextOf(record.cmx[4]), bytes.substr(29 + 4 * 17, 17));
  // The offsets follow from the field order: cmx starts at 29 and has six fields of 17 bytes, so
  // cfx starts at 29 + 102 = 131. Its four fields put cmy at 199, and six more put cfy at 301.
  EXPECT_EQ(TextOf(record.cfx[0]), bytes.substr(131, 17));
  EXPECT_EQ(TextOf(record.cmy[0]), bytes.substr(199, 17));
  EXPECT_EQ(TextOf(record.cfy[0]), bytes.substr(301, 17));
}

// One bad field in an otherwise good record. The 20 coefficients run as cmx[1..6], cfx[1..4],
// cmy[1..6], cfy[1..4], so field 7 is cfx[1] and field 17 is cfy[1].
struct FieldFailureCase {
  std::size_t field;  // 0: t0, 1..20: coefficient j
  std::string text;
  std::string message;
  std::string where;
};

TEST_F(CoefficientFileTest, ChecksEveryElementFieldInOrder) {
  const std::string invalid = "' is not a valid floating point value";
  // A NUL fails the field whole, quoted with every byte.
  const std::string nul_t0 = "2450"s + '\0' + "49.5";
  const std::string nul_coefficient = " 0.10000"s + '\0' + "000E+01 ";
  // A coefficient is quoted after its first "D" has become "E", so the text with two of them is
  // expected with only the second left. A lower-case "d" is not replaced and makes the field
  // invalid.
  const std::vector<FieldFailureCase> cases = {
      {0, "2450449D0", "'2450449D0" + invalid, "t0"},  // no substitution in t0
      {0, "    1E309", "Floating point overflow", "t0"},
      {0, "    5E308", "Floating point overflow", "t0"},  // above the largest double
      {0, nul_t0, "'" + nul_t0 + invalid, "t0"},
      {1, " 0.1234567890d+01", "' 0.1234567890d+01" + invalid, "cmx[1]"},
      {2, " 0.5000000000E+39", "Floating point overflow", "cmx[2]"},  // above the largest single
      {7, " 0.12D4567890D+01", "' 0.12E4567890D+01" + invalid, "cfx[1]"},
      {11, " 0.12 4567890E+01", "' 0.12 4567890E+01" + invalid, "cmy[1]"},
      {16, std::string(17, ' '), "'" + std::string(17, ' ') + invalid, "cmy[6]"},
      {17, "          1.E+39 ", "Floating point overflow", "cfy[1]"},
      {20, nul_coefficient, "'" + nul_coefficient + invalid, "cfy[4]"},
  };
  for (const FieldFailureCase& c : cases) {
    ElementFields fields = SampleElement(1, 1997);
    if (c.field == 0) {
      fields.t0 = c.text;
    } else {
      fields.coefficients[c.field - 1] = c.text;
    }
    try {
      ReadOne(fields);
      ADD_FAILURE() << "no failure for " << c.where;
    } catch (const Exception& failure) {
      // Malformed and overflowing fields are caught here through their common base, so the message
      // is what tells them apart.
      EXPECT_EQ(failure.Message(), c.message) << c.where;
      EXPECT_EQ(failure.Location(), std::string(kPath) + ": record 1, " + c.where);
    }
  }
}

// The quick check only spares work: with it and without it, every field
// text is handed on, or fails, alike.
TEST_F(CoefficientFileTest, QuickCheckHandsOnWhatTheFullCheckDoes) {
  // The two texts around 0.340282346 lie just below and just above the largest single, about
  // 3.4028234664E38. No result is stated for any text here: the test asks only that both checks
  // agree.
  const std::string texts[] = {
      " 0.1234567890D+01",   "-0.1234567890E-07",  "     .5D0        ",
      "           1.5   ",   " 0.9999999999D+38",  " 0.1000000000D+39",
      " 0.3402823466D+39",   " 0.3402823467E+39",  " 0.1234567890d+01",
      " 0.12D4567890D+01",   " 0.1234567890D+0D",  "1E0001           ",
      "   .             ",   "1e               ",  " 0.1000000000E-50",
      "-0.0000000000D+99",   std::string(17, ' '), " 0.10000"s + '\0' + "000D+01 ",
      " 0.1234567890D+01\r",
  };
  // Turns a success or a failure into one string, so that a single comparison covers both. The
  // string holds t0, cmx[1] and cfy[4], which are the fields the loops below alter; a loop over
  // another field would need it added here.
  const auto outcome = [&](const ElementFields& fields, ElementCheck check) {
    CoefficientFile file =
        Open(HeaderRecordBytes(SampleHeader(1, 2, 1997, 1)) + ElementRecordBytes(fields));
    ReadCoefficientHeader(file, 2);
    try {
      const ElementRecord& record = ReadElementRecord(file, check);
      return "ok " + std::string(TextOf(record.t0)) + std::string(TextOf(record.cmx[0])) +
             std::string(TextOf(record.cfy[3]));
    } catch (const Exception& failure) {
      return failure.Message() + " at " + failure.Location();
    }
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("'" + text + "'");
    for (const std::size_t field : {std::size_t{0}, std::size_t{19}}) {
      ElementFields fields = SampleElement(1, 1997);
      fields.coefficients[field] = text.substr(0, kCoefficientWidth);
      EXPECT_EQ(outcome(fields, ElementCheck::kQuick), outcome(fields, ElementCheck::kFull));
    }
  }
  // The largest double is about 1.8E308, so 1.7E308 still fits while 5E308 and 1E309 do not.
  for (const std::string t0 : {"2450449.5", "2450449D0", "    1E309", "   5E308 ", "1.7E308  "}) {
    SCOPED_TRACE("t0 '" + t0 + "'");
    ElementFields fields = SampleElement(1, 1997);
    fields.t0 = t0;
    EXPECT_EQ(outcome(fields, ElementCheck::kQuick), outcome(fields, ElementCheck::kFull));
  }
}

TEST_F(CoefficientFileTest, CarriageReturnAtOffset368FailsTheLastField) {
  std::string record = ElementRecordBytes(SampleElement(1, 1997));
  // The last field covers offsets 352 to 368, as 29 + 19 * 17 = 352, so this byte is its
  // seventeenth. The line feed at 369 is already outside the fields and does not appear in the
  // quoted text.
  record[368] = '\r';
  record[369] = '\n';
  CoefficientFile file = Open(HeaderRecordBytes(SampleHeader(1, 2, 1997, 1)) + record);
  ReadCoefficientHeader(file, 2);
  try {
    ReadElementRecord(file);
    FAIL() << "no failure";
  } catch (const EConvertError& failure) {
    EXPECT_EQ(failure.Message(),
              "'" + record.substr(352, 17) + "' is not a valid floating point value");
    EXPECT_EQ(failure.Location(), std::string(kPath) + ": record 1, cfy[4]");
  }
}

TEST_F(CoefficientFileTest, EndIsReachedAfterTheLastRecordOnly) {
  for (int n : {1, 3}) {
    std::string bytes = HeaderRecordBytes(SampleHeader(1, 2, 1997, n));
    for (int i = 1; i <= n; ++i) bytes += ElementRecordBytes(SampleElement(i, 1997));
    CoefficientFile file = Open(bytes);
    ReadCoefficientHeader(file, 2);
    EXPECT_FALSE(CoefficientFileAtEnd(file));
    for (int i = 1; i <= n; ++i) {
      ReadElementRecord(file);
      // The count leaves the header out: it is 1 after the first element record.
      EXPECT_EQ(file.ElementRecordsRead(), i);
      EXPECT_EQ(CoefficientFileAtEnd(file), i == n);
      EXPECT_EQ(CoefficientFileAtEnd(file), i == n);  // asking changes nothing
    }
    CloseCoefficientFile(file);
  }
}

// Other processes may write the file while it is read: a record appended
// after the last one is still seen, however the size was learnt before.
TEST_F(CoefficientFileTest, RecordAppendedWhileOpenIsReadOn) {
  const std::string header = HeaderRecordBytes(SampleHeader(1, 2, 1997, 2));
  CoefficientFile file = Open(header + ElementRecordBytes(SampleElement(1, 1997)));
  ReadCoefficientHeader(file, 2);
  ReadElementRecord(file);
  // The header announces two records and the file holds one, yet this is the end: the answer comes
  // from the bytes in the file, not from ienrf.
  EXPECT_TRUE(CoefficientFileAtEnd(file));
  // Writes the earlier bytes again unchanged with one record more, so what was already read stays
  // valid and only the length differs.
  testing::WriteBytes(dir_ / kPath, header + ElementRecordBytes(SampleElement(1, 1997)) +
                                        ElementRecordBytes(SampleElement(2, 1997)));
  // The answer goes back from true to false, so a reader must not remember that it once reached
  // the end.
  EXPECT_FALSE(CoefficientFileAtEnd(file));
  ReadElementRecord(file);
  EXPECT_TRUE(CoefficientFileAtEnd(file));
  CloseCoefficientFile(file);
}

// Another process cuts the file short while it is read: the records it
// held past the cut may already be in the reader's block, but they are no
// longer the file's. The read fails naming the file, wherever the cut
// falls, in a file read in one block or in several.
TEST_F(CoefficientFileTest, FileCutShortWhileReadFailsNamingIt) {
  struct CutCase {
    const char* name;
    int records;           // element records in the file
    int read;              // element records read before the cut
    // -1 stands for an empty file, without even the header.
    int keep;              // element records the cut leaves
    std::size_t part = 0;  // bytes of the next record it leaves
  };
  const CutCase cases[] = {
      {"to the position reached, one block", 10, 2, 2},
      {"past the position reached, one block", 10, 2, 6},
      {"to nothing, one block", 10, 2, -1},
      {"to the position reached, several blocks", 400, 2, 2},
      {"within the second block", 400, 200, 300},
      {"inside the last record, one block", 10, 2, 9, 100},
      {"inside the last record, several blocks", 400, 200, 399, 100},
      {"inside the next record, several blocks", 400, 200, 200, 369},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = HeaderRecordBytes(SampleHeader(1, 2, 1997, c.records));
    for (int i = 1; i <= c.records; ++i) bytes += ElementRecordBytes(SampleElement(i, 1997));
    CoefficientFile file = Open(bytes);
    ReadCoefficientHeader(file, 2);
    for (int i = 0; i < c.read; ++i) {
      ReadElementRecord(file);
      ASSERT_FALSE(CoefficientFileAtEnd(file));
    }
    // The header counts as one record, hence keep + 1. With keep 9 and part 100 the file is left
    // with ten whole records and 100 bytes of the eleventh.
    std::filesystem::resize_file(
        dir_ / kPath, c.keep < 0 ? 0 : RecordSize * static_cast<std::size_t>(c.keep + 1) + c.part);
    int more = 0;
    try {
      // The failure may come from the read or from the question for the end, and after some good
      // records, so both are inside the try. The limit on the count stops a reader that would
      // never report an end.
      do {
        ReadElementRecord(file);
        ASSERT_LE(++more, c.records);
      } while (!CoefficientFileAtEnd(file));
      ADD_FAILURE() << "the cut went unnoticed";
    } catch (const EInOutError& failure) {
      ADD_FAILURE() << failure.Message() << " at " << failure.Location();
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Message(), std::string(kPath) + ": the file changed while it was read");
      EXPECT_THAT(failure.Location(), ::testing::StartsWith(kPath));
    }
    CloseCoefficientFile(file);
  }
}

TEST_F(CoefficientFileTest, ShortFilesFailInsteadOfDecodingStaleBytes) {
  const std::string header = HeaderRecordBytes(SampleHeader(1, 2, 1997, 1));
  const std::string record = ElementRecordBytes(SampleElement(1, 1997));
  struct ShortCase {
    std::string bytes;
    // -1 means that the header read itself must fail.
    int good_records;  // element records that read before the failure
    std::string location;
  };
  const std::string at = kPath;
  const std::vector<ShortCase> cases = {
      {"", -1, at + ": header"},
      {header.substr(0, 200), -1, at + ": header"},
      {header, 0, at + ": record 1"},  // header only
      {header + record.substr(0, 369), 0, at + ": record 1"},
      {header + record + "\n", 1, at + ": record 2"},  // one stray byte
  };
  for (const ShortCase& c : cases) {
    // Opening succeeds even for an empty file; the shortage is reported by the first read that
    // lacks bytes.
    CoefficientFile file = Open(c.bytes);
    try {
      if (c.good_records >= 0) {
        ReadCoefficientHeader(file, 2);
        for (int i = 0; i < c.good_records; ++i) {
          ReadElementRecord(file);
          // One stray byte is enough for the file not to be at its end, so a caller that reads
          // until the end meets the failure instead of overlooking the byte.
          EXPECT_FALSE(CoefficientFileAtEnd(file));
        }
        ReadElementRecord(file);
      } else {
        ReadCoefficientHeader(file, 2);
      }
      ADD_FAILURE() << "no failure at " << c.location;
    } catch (const EInOutError& failure) {
      EXPECT_EQ(failure.ErrorCode(), 100);
      EXPECT_EQ(failure.Message(), "Read beyond end of file");
      EXPECT_EQ(failure.Location(), c.location);
    }
  }
}

TEST_F(CoefficientFileTest, ReadOnlyFileIsRead) {
  const std::string bytes =
      HeaderRecordBytes(SampleHeader(1, 2, 1997, 1)) + ElementRecordBytes(SampleElement(1, 1997));
  // Open cannot be used here, because it writes the file and the mark has to be set between the
  // writing and the opening.
  testing::WriteBytes(dir_ / kPath, bytes);
  testing::MarkReadOnly(dir_ / kPath);
  CoefficientFile file = OpenCoefficientFile(*files_, kPath);
  ReadCoefficientHeader(file, 2);
  ReadElementRecord(file);
  EXPECT_TRUE(CoefficientFileAtEnd(file));
  CloseCoefficientFile(file);
}

TEST_F(CoefficientFileTest, OpenFailuresNameThePath) {
  // Also creates lowprec itself. That is why the missing mars.1998 gives code 2, a missing file,
  // while higprec, which is not there, gives code 3, a missing directory. Opening a directory as a
  // file gives code 5.
  std::filesystem::create_directories(dir_ / "lowprec/jupiter.1997");
  struct OpenCase {
    std::string path;
    int code;
  };
  for (const OpenCase& c : {OpenCase{"lowprec/mars.1998", 2}, OpenCase{"higprec/mars.1995", 3},
                            OpenCase{"lowprec/jupiter.1997", 5}}) {
    try {
      OpenCoefficientFile(*files_, c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const EInOutError& failure) {
      EXPECT_EQ(failure.ErrorCode(), c.code) << c.path;
      EXPECT_EQ(failure.Message(), EInOutError::MessageFor(c.code));
      EXPECT_EQ(failure.Location(), c.path);
    }
  }
}

}  // namespace
}  // namespace keldo
