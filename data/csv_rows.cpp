#include "data/csv_rows.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace pelorin::csv {

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace

int ReadRows(const std::string& path, const std::string& header,
             const std::function<void(const std::vector<std::string>& fields, int line)>& row) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
  std::ostringstream contents;
  contents << file.rdbuf();
  const std::string text = contents.str();
  const std::size_t columns = Split(header).size();

  int rows = 0;
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    try {
      if (line.find('\r') != std::string::npos) throw BadLine("a carriage return: lines must end with a line feed alone");
      if (lineNumber == 1) {
        if (line != header) throw BadLine("the header must be " + header);
        continue;
      }
      const auto fields = Split(line);
      if (fields.size() != columns)
        throw BadLine(std::to_string(fields.size()) + " fields where " + header + " are " + std::to_string(columns));
      row(fields, lineNumber);
      ++rows;
    } catch (const BadLine& e) {
      throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  if (lineNumber == 0) throw std::runtime_error(path + ": the file is empty");
  return rows;
}

int32_t ParseId(const std::string& s) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw BadLine("ID \"" + s + "\" is not a whole number of at most 10 digits");
  return v;
}

double ParseDecimal(const std::string& s, const std::string& column) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0)
    throw BadLine(column + " \"" + s + "\" is not a decimal number such as 55.845");
  return v;
}

std::string ParseSymbol(const std::string& s, std::size_t maxLength) {
  if (s.empty()) throw BadLine("SYMBOL is empty");
  for (unsigned char c : s)
    if (c <= ' ' || c == '"' || c >= 0x7F) throw BadLine("SYMBOL \"" + s + "\" holds a character other than a letter");
  if (s.size() > maxLength) throw BadLine("SYMBOL \"" + s + "\" is too long");
  return s;
}

int RunTool(int argc, char** argv, const char* name, const char* arguments,
            const std::function<std::string(const std::map<int32_t, ElementRow>& elements, const std::string& csv)>& make) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s %s\n", name, arguments);
    return 2;
  }
  try {
    const std::string text = make(ReadElements(argv[1]), argv[2]);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error(std::string(argv[3]) + ": could not be written");
  } catch (const std::exception& e) {
    std::remove(argv[3]);
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
  return 0;
}

std::map<int32_t, ElementRow> ReadElements(const std::string& path) {
  std::map<int32_t, ElementRow> elements;
  ReadRows(path, "ID,SYMBOL,WEIGHT", [&](const std::vector<std::string>& f, int) {
    const int32_t id = ParseId(f[0]);
    ElementRow row{ParseSymbol(f[1], 3), f[2], ParseDecimal(f[2], "WEIGHT")};
    if (!elements.emplace(id, std::move(row)).second) throw BadLine("ID " + f[0] + " appears twice");
  });
  return elements;
}

}  // namespace pelorin::csv
