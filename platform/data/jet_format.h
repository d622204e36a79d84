#pragma once

// The layout of Jet 3, Jet 4 and ACE database files, as far as this program
// writes and reads them: the page kinds, the offsets inside each kind of page
// and the key that masks the header. Private to platform/data; the writer and
// the reader both take their numbers from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace pelorin::jet {

// Byte 0 of every page.
enum PageKind : uint8_t {
  kHeaderPage = 0x00,
  kDataPage = 0x01,
  kDefinitionPage = 0x02,
};

// Byte 0x14 of the header: 0 is Jet 3, 1 is Jet 4, 2 and above are ACE.
constexpr int kVersionJet3 = 0;
constexpr int kVersionJet4 = 1;
constexpr int kVersionAce = 2;
constexpr int kVersionNewest = 6;

// The header page.
constexpr int kVersionOffset = 0x14;
constexpr const char kJetSignature[16] = "Standard Jet DB";  // at 0x04, with its zero
constexpr const char kAceSignature[16] = "Standard ACE DB";
constexpr int kSignatureOffset = 0x04;
// From here the header is masked with the RC4 stream of kHeaderKey: 126
// bytes in Jet 3, 128 from Jet 4 on.
constexpr int kMaskedOffset = 0x18;
constexpr int kMaskedLengthJet3 = 126;
constexpr int kMaskedLength = 128;
constexpr std::array<uint8_t, 4> kHeaderKey{0xC7, 0xDA, 0x39, 0x6B};
constexpr int kCodePageOffset = 0x3C;     // u16, in the masked region
constexpr int kDatabaseKeyOffset = 0x3E;  // u32, in the masked region; 0 when pages are clear
constexpr int kSortOrderOffset = 0x6E;    // u16, in the masked region

// The numbers that differ between Jet 3 and the later formats.
struct Format {
  int pageSize;
  int rowCountOffset;      // data page: u16 count of rows; the row pointers follow
  int definitionRowCount;  // table definition: u32 count of rows
  int ownedMapOffset;      // table definition: row pointer of the owned-pages map
  int freeMapOffset;       // table definition: row pointer of the free-space map
  int rowColumnCountSize;  // a row begins with its column count in this many bytes
};
constexpr Format kJet3Format{2048, 0x08, 0x0C, 35, 39, 1};
constexpr Format kJet4Format{4096, 0x0C, 0x10, 55, 59, 2};
constexpr const Format& FormatOf(int version) { return version == kVersionJet3 ? kJet3Format : kJet4Format; }

// A data page: bytes 4..7 name the definition page of the table that owns it.
constexpr int kDataOwnerOffset = 0x04;
constexpr int kDataFreeSpaceOffset = 0x02;

// A row pointer on a data page: the low 13 bits are the row's start, the
// high bits mark a deleted row and a row moved elsewhere (its bytes are then
// a pointer to where it lies now: a row byte and a 24-bit page).
constexpr uint16_t kRowOffsetMask = 0x1FFF;
constexpr uint16_t kRowDeleted = 0x8000;
constexpr uint16_t kRowMoved = 0x4000;
// A pointer to a row elsewhere in the file: page << 8 | row.
constexpr int kMaxRowsPerPage = 255;

// Usage maps: type 0 holds its first page and a bitmap inline; type 1 holds
// the numbers of pages whose bytes from 4 on are bitmaps.
constexpr uint8_t kInlineMap = 0;
constexpr uint8_t kPageMap = 1;
constexpr int kInlineMapBitmapOffset = 5;
constexpr int kMapPageBitmapOffset = 4;

// The head of a long value (Memo, OLE): u32 length with flags in the top
// bits, u32 row pointer, u32 unused.
constexpr int kLongValueHeadSize = 12;
constexpr uint32_t kLongValueInline = 0x80000000u;
constexpr uint32_t kLongValueOneRow = 0x40000000u;
constexpr uint32_t kLongValueLengthMask = 0x00FFFFFFu;
constexpr uint32_t kLongValueFlagsMask = 0xFF000000u;

// Column types, byte 0 of a column descriptor.
enum ColumnType : uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kSingle = 0x06,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kGuid = 0x0F,
  kNumeric = 0x10,
  kComplex = 0x12,
};

// The RC4 stream cipher, which masks the header and, with a database key,
// every page of a Jet 3 or Jet 4 file. XORs `data` in place.
inline void Rc4(const uint8_t* key, std::size_t keyLength, uint8_t* data, std::size_t length) {
  std::array<uint8_t, 256> s;
  for (int i = 0; i < 256; ++i) s[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  for (std::size_t i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % keyLength]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (std::size_t n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    data[n] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

}  // namespace pelorin::jet
