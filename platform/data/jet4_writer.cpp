#include "platform/data/jet4_writer.h"

#include "platform/data/jet4_page_builder.h"
#include "platform/data/jet4_row_encoder.h"
#include "platform/data/jet4_table_layout.h"
#include "platform/data/jet_format.h"

#include <QSaveFile>

#include <array>
#include <cstring>
#include <limits>

namespace pelorin::jet4 {
namespace {

using namespace internal;

// The file, page by page:
//   0                 the header
//   1                 usage maps: an owned-pages and a free-space map per table
//   2                 the catalog's definition (readers look for it here)
//   3 ...             the catalog's rows
//   then per table:   its long-value pages (memos too big for their row),
//                     its definition, its data pages
// Each table's pages follow one another, so one 512-page bitmap describes
// them; long-value pages stay out of the owned-pages map because readers
// take every page listed there for a page of rows.

constexpr uint32_t kTablesContainerId = 0x0F000001;
constexpr int32_t kSystemTableFlags = static_cast<int32_t>(0x80000002u);

QByteArray Header() {
  QByteArray p(kPageSize, '\0');
  p[0] = char(jet::kHeaderPage);
  p[1] = 0x01;
  std::memcpy(p.data() + jet::kSignatureOffset, jet::kJetSignature, 16);  // with its terminating zero
  Put32(p, jet::kVersionOffset, jet::kVersionJet4);

  // The region from 0x18 is stored masked with a fixed RC4 key stream; inside
  // it only the code page and sort order are set, and the database key stays
  // 0 so that no page is taken for encrypted.
  std::array<uint8_t, jet::kMaskedLength> region{};
  auto at = [&](int offset) -> uint8_t& { return region[size_t(offset - jet::kMaskedOffset)]; };
  at(jet::kCodePageOffset) = 1252 & 0xFF;
  at(jet::kCodePageOffset + 1) = 1252 >> 8;
  at(jet::kSortOrderOffset) = 0x09;
  at(jet::kSortOrderOffset + 1) = 0x04;
  jet::Rc4(jet::kHeaderKey.data(), jet::kHeaderKey.size(), region.data(), region.size());
  std::memcpy(p.data() + jet::kMaskedOffset, region.data(), region.size());
  return p;
}

std::vector<Column> CatalogColumns() {
  return {{QStringLiteral("Id"), ColumnType::Long},      {QStringLiteral("ParentId"), ColumnType::Long},
          {QStringLiteral("Name"), ColumnType::Text, 255}, {QStringLiteral("Type"), ColumnType::Integer},
          {QStringLiteral("Flags"), ColumnType::Long},   {QStringLiteral("LvProp"), ColumnType::Memo}};
}

}  // namespace

QByteArray BuildDatabase(const std::vector<Table>& tables) {
  const QString catalogName = QStringLiteral("MSysObjects");
  for (size_t i = 0; i < tables.size(); ++i) {
    CheckName(tables[i].name, QStringLiteral("a table"));
    if (tables[i].name.compare(catalogName, Qt::CaseInsensitive) == 0)
      Fail(QStringLiteral("the table name \"%1\" is the catalog's own").arg(tables[i].name));
    for (size_t j = 0; j < i; ++j)
      if (tables[j].name.compare(tables[i].name, Qt::CaseInsensitive) == 0)
        Fail(QStringLiteral("two tables are named \"%1\"").arg(tables[i].name));
  }

  TableLayout catalog = LayOut(catalogName, CatalogColumns());
  // The catalog's definition and its LvProp are stored as a Memo column's
  // descriptor with the long-binary type, which is what readers expect there.
  catalog.columns.back().code = jet::kOle;

  std::vector<TableLayout> layouts;
  for (const Table& t : tables) layouts.push_back(LayOut(t.name, t.columns));

  // Usage maps, two rows per table, on page 1; the catalog's first.
  PagePacker maps(1);
  std::vector<std::pair<RowPlace, RowPlace>> mapPlaces;  // owned, free
  for (size_t i = 0; i <= tables.size(); ++i) {
    const RowPlace owned = maps.Add(UsageMap(0, 0));
    const RowPlace free = maps.Add(UsageMap(0, 0));
    mapPlaces.emplace_back(owned, free);
  }
  if (maps.PageCount() > 1) Fail(QStringLiteral("%1 tables are more than one file can hold here").arg(tables.size()));

  // The catalog's rows have the same size whatever page their Ids name, so
  // pack them once with placeholder Ids to learn where the tables begin.
  auto catalogRows = [&](const std::vector<int>& definitionPages) {
    std::vector<std::vector<Value>> rows;
    rows.push_back({int32_t(2), int32_t(kTablesContainerId), catalogName, int32_t(1), kSystemTableFlags,
                    std::monostate{}});
    for (size_t i = 0; i < tables.size(); ++i)
      rows.push_back({int32_t(definitionPages[i]), int32_t(kTablesContainerId), tables[i].name, int32_t(1),
                      int32_t(0), std::monostate{}});
    return rows;
  };
  auto packCatalog = [&](const std::vector<int>& definitionPages, PagePacker& packer) {
    PagePacker unused(0);
    RowEncoder encoder(catalog, unused);
    const auto rows = catalogRows(definitionPages);
    for (size_t r = 0; r < rows.size(); ++r) packer.Add(encoder.Encode(rows[r], r));
  };
  int catalogPageCount;
  {
    PagePacker trial(3);
    packCatalog(std::vector<int>(tables.size(), 0), trial);
    catalogPageCount = trial.PageCount();
  }

  std::vector<QByteArray> pages;
  pages.push_back(Header());
  pages.emplace_back();  // usage maps, filled in last
  pages.emplace_back();  // catalog definition, filled in last
  pages.resize(size_t(3 + catalogPageCount));

  std::vector<int> definitionPages;
  for (size_t i = 0; i < tables.size(); ++i) {
    const Table& table = tables[i];
    const TableLayout& layout = layouts[i];
    const int firstPage = int(pages.size());

    PagePacker longValues(firstPage);
    std::vector<QByteArray> rows;
    RowEncoder encoder(layout, longValues);
    for (size_t r = 0; r < table.rows.size(); ++r) rows.push_back(encoder.Encode(table.rows[r], r));

    const int definitionPage = firstPage + longValues.PageCount();
    PagePacker data(definitionPage + 1);
    for (QByteArray& row : rows) data.Add(std::move(row));
    data.EnsurePage();
    std::vector<QByteArray> dataPages = data.Render(uint32_t(definitionPage));
    if (dataPages.size() > size_t(kMapBits))
      Fail(QStringLiteral("table \"%1\" needs %2 pages of rows; the writer lays out at most %3")
               .arg(table.name)
               .arg(dataPages.size())
               .arg(kMapBits));

    for (QByteArray& p : longValues.Render(0x4C41564Cu)) pages.push_back(std::move(p));  // "LVAL"
    if (table.rows.size() > std::numeric_limits<uint32_t>::max())
      Fail(QStringLiteral("table \"%1\" has too many rows").arg(table.name));
    pages.push_back(TableDefinition(layout, uint32_t(table.rows.size()), false, mapPlaces[i + 1].first,
                                    mapPlaces[i + 1].second));
    maps.RowAt(mapPlaces[i + 1].first) = UsageMap(definitionPage + 1, int(dataPages.size()));
    maps.RowAt(mapPlaces[i + 1].second) = UsageMap(definitionPage + 1, 0);
    for (QByteArray& p : dataPages) pages.push_back(std::move(p));
    definitionPages.push_back(definitionPage);
    if (pages.size() > size_t(0xFFFFFF)) Fail(QStringLiteral("the file would be too large"));
  }

  PagePacker catalogData(3);
  packCatalog(definitionPages, catalogData);
  std::vector<QByteArray> catalogPages = catalogData.Render(2);
  for (size_t i = 0; i < catalogPages.size(); ++i) pages[3 + i] = std::move(catalogPages[i]);
  maps.RowAt(mapPlaces[0].first) = UsageMap(3, catalogPageCount);
  maps.RowAt(mapPlaces[0].second) = UsageMap(3, 0);
  pages[2] = TableDefinition(catalog, uint32_t(tables.size() + 1), true, mapPlaces[0].first, mapPlaces[0].second);
  pages[1] = maps.Render(0).front();

  QByteArray file;
  file.reserve(qsizetype(pages.size()) * kPageSize);
  for (const QByteArray& p : pages) file.append(p);
  return file;
}

void WriteDatabase(const QString& path, const std::vector<Table>& tables) {
  const QByteArray bytes = BuildDatabase(tables);
  // Written whole or not at all: a failed write leaves any earlier file as
  // it was rather than half replaced.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    Fail(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
  if (file.write(bytes) != bytes.size() || !file.commit())
    Fail(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

}  // namespace pelorin::jet4
