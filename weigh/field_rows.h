#pragma once

// Answers as rows of named fields, for the commands whose lines are not a
// weighing's (the finder's): TSV, CSV or JSON Lines, as --format asks.

#include "weigh/record_writer.h"

#include <QString>

#include <span>
#include <string>

namespace pelorin::weigh {

struct NamedField {
  const char* name;
  QString text;         // as TSV writes it
  bool number = false;  // bare in JSON, and null there when empty; else a string
};

// CSV's header row, naming the fields of `row` in order.
std::string CsvHeader(std::span<const NamedField> row);

// `row` as one line of `format`, with its "\n": TSV's fields joined by
// tabs, CSV's quoted where they must be, JSON's an object of them.
std::string FieldsLine(Format format, std::span<const NamedField> row);

}  // namespace pelorin::weigh
