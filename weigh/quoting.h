#pragma once

// Text fields as CSV and JSON hold them, written to any sink that takes
// Append(char) and Append(const char*, std::size_t): the batch weigher's
// output blocks, or a std::string through TextSink.

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin::weigh {

struct TextSink {
  std::string& text;
  void Append(char c) { text += c; }
  void Append(const char* bytes, std::size_t size) { text.append(bytes, size); }
};

// A CSV field: as it is, or quoted with its quotes doubled where it holds
// a comma, a quote or a line break (RFC 4180).
template <typename Sink>
void AppendCsvField(Sink& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return out.Append(text.data(), text.size());
  out.Append('"');
  for (const char c : text) {
    if (c == '"') out.Append('"');
    out.Append(c);
  }
  out.Append('"');
}

// A JSON string: UTF-8 as it is, bytes that are none as U+FFFD (the
// decoder's replacement), quotes, backslashes and controls escaped.
template <typename Sink>
void AppendJsonString(Sink& out, std::string_view text) {
  if (!QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8()) {
    const QByteArray valid = QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
    return AppendJsonString(out, std::string_view(valid.constData(), std::size_t(valid.size())));
  }
  out.Append('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && c != '"' && c != '\\') {
      out.Append(c);
      continue;
    }
    char escaped[7] = {'\\', c, 0};
    std::size_t size = 2;
    switch (c) {
      case '"': case '\\': break;
      case '\n': escaped[1] = 'n'; break;
      case '\t': escaped[1] = 't'; break;
      case '\r': escaped[1] = 'r'; break;
      default:
        escaped[1] = 'u';
        escaped[2] = escaped[3] = '0';
        escaped[4] = "0123456789abcdef"[u >> 4];
        escaped[5] = "0123456789abcdef"[u & 15];
        size = 6;
    }
    out.Append(escaped, size);
  }
  out.Append('"');
}

}  // namespace pelorin::weigh
