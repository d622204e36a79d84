#pragma once

#include "calc/weighing.h"

#include <QString>

namespace pelorin {

// What the page 実験 tells a user of an error of the bench's arithmetic, in
// Japanese: the reasons a user meets most, each in a sentence of its own,
// and any other under a general one (the programmers' English reason then
// goes to the tool tip).
QString BenchErrorText(const Error& error);

// The Japanese name of one of Amounts()'s figures: 物質量 for "amount".
QString BenchFigureName(const QString& name);

}  // namespace pelorin
