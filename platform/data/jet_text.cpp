#include "platform/data/jet_text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace pelorin::mdb {

namespace {

QString Ucs2Text(const uint8_t* p, qsizetype length) {
  QString text(length / 2, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i + 1 < length; i += 2) out[i / 2] = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
  return text;
}

}  // namespace

QString Jet4Text(const uint8_t* p, qsizetype length) {
  if (length < 2 || p[0] != 0xFF || p[1] != 0xFE) return Ucs2Text(p, length);
  QString text;
  text.reserve(length);
  bool compressed = true;
  for (qsizetype i = 2; i < length;) {
    if (p[i] == 0) {
      compressed = !compressed;
      ++i;
    } else if (compressed) {
      text.append(QChar(static_cast<char16_t>(p[i])));
      ++i;
    } else if (i + 1 < length) {
      text.append(QChar(static_cast<char16_t>(p[i] | (p[i + 1] << 8))));
      i += 2;
    } else {
      break;  // an odd byte at the end
    }
  }
  return text;
}

const char* Jet3Charset(int codePage) {
  switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "WINDOWS-874";
    case 932: return "SHIFT-JIS";
    case 936: return "WINDOWS-936";
    case 949: return "CP949";
    case 950: return "BIG-5";
    case 1250: return "WINDOWS-1250";
    case 1251: return "WINDOWS-1251";
    case 1253: return "WINDOWS-1253";
    case 1254: return "WINDOWS-1254";
    case 1255: return "WINDOWS-1255";
    case 1256: return "WINDOWS-1256";
    case 1257: return "WINDOWS-1257";
    case 1258: return "WINDOWS-1258";
    default: return "WINDOWS-1252";
  }
}

// A byte that the code page has no character for becomes "?", as it would
// in libmdb's own conversion.
QString Jet3Text(const char* bytes, qsizetype length, int codePage) {
  iconv_t cd = iconv_open("UTF-16LE", Jet3Charset(codePage));
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes, length);
  QString text;
  std::vector<char16_t> buffer(static_cast<size_t>(length) * 2 + 4);
  char* in = const_cast<char*>(bytes);
  size_t inLeft = static_cast<size_t>(length);
  while (inLeft > 0) {
    char* out = reinterpret_cast<char*>(buffer.data());
    size_t outLeft = buffer.size() * sizeof(char16_t);
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    text.append(QStringView(buffer.data(), (buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t)));
    if (r == static_cast<size_t>(-1) && inLeft > 0 && errno != E2BIG) {
      text.append(QLatin1Char('?'));
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return text;
}

}  // namespace pelorin::mdb
