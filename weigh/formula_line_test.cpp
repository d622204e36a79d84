// A line of the batch weigher decoded as the decoder decodes it, with the
// brackets rewritten as FormulaWeight rewrites them: over generated lines
// of ASCII, "･", other characters and broken UTF-8, read sixteen bytes at
// a time from a padded block and a byte at a time from elsewhere.
#include "weigh/formula_line.h"

#include "platform/core/xorshift.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelorin {
namespace {

QString Reference(const std::string& bytes, bool rewrite) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (rewrite)
    for (QChar& c : text) {
      if (c == u'[' || c == u'{') c = u'(';
      if (c == u']' || c == u'}') c = u')';
    }
  return text;
}

TEST(FormulaLineTest, DecodesAsTheDecoderAndRewritesBrackets) {
  static const char* const kPieces[] = {"H", "2", "O", "[", "]", "{", "}", "(", ")", "Co", "\xEF\xBD\xA5",
                                        "\xE3\x83\xBB", "\xEF\xBC\xA8", "\xC2\xB2", "\xEF", "\xBD", "\x80",
                                        "\xEF\xBB\xBF", ";", "{[", "CuSO4", " ", "\x7F", "\xEF\xBF\xBE",
                                        "\xEF\xBF\xBF", "\xED\xA0\x80", "\xE0\x80\xAF", "\xEF\xB7\x90",
                                        "\xC0\xAF", "\xC1\xBF", "\xDF\xBF", "\xE2\x80", "\xE0\xA0\x80",
                                        "\xF0\x9F\x98\x80", "\xC2\xB7", "\xE2\x82\x82", "\xC2"};
  pelorin::Xorshift64 next(11);
  FormulaLine line;
  for (int n = 0; n < 20000; ++n) {
    std::string bytes;
    for (int pieces = int(next() % 24); pieces > 0; --pieces) bytes += kPieces[next() % std::size(kPieces)];
    // In a block with the padding behind it and the next line's bytes in it.
    std::vector<char> block(bytes.begin(), bytes.end());
    block.insert(block.end(), {'\n', '[', '\xEF', '}', 'H'});
    block.resize(block.size() + FormulaLine::kPadding, '{');
    for (const bool padded : {false, true}) {
      const char* const at = padded ? block.data() : bytes.data();
      EXPECT_EQ(line.Rewritten(at, bytes.size(), padded).toString(), Reference(bytes, true)) << bytes;
      EXPECT_EQ(line.Decoded(at, bytes.size(), padded).toString(), Reference(bytes, false)) << bytes;
    }
  }
}

}  // namespace
}  // namespace pelorin
