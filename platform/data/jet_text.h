#pragma once

// Text as the file stores it, decoded. Private to platform/data.

#include <QString>

#include <cstdint>

namespace pelorin::mdb {

// Jet 4 and ACE text: UTF-16LE, or, behind the mark FF FE, runs of one byte
// a character that a zero byte switches to two bytes a character and back.
QString Jet4Text(const uint8_t* bytes, qsizetype length);

// Jet 3 text, in the file's code page; a byte the code page has no
// character for becomes "?", as in libmdb's own conversion.
QString Jet3Text(const char* bytes, qsizetype length, int codePage);
// The iconv name of a Jet 3 code page.
const char* Jet3Charset(int codePage);

}  // namespace pelorin::mdb
