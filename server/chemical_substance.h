#pragma once

#include "calc/weighing.h"
#include "elements/database_location.h"
#include "elements/element_table.h"
#include "platform/automation/host/class_description.h"
#include "platform/automation/host/dispatch.h"

#include <QString>

#include <functional>

namespace pelorin {

class WindowSlot;

// The class the server offers: a chemical substance with a name, a formula,
// and the formula weight of that formula, worked out afresh at every read.
//
// Every object of the process shares the one window and its element view.
// Creating an object loads the window and binds the element table. Every
// final release remembers the database path; it unloads the window only when
// nobody relies on it any more: not while the user sees it, and not while a
// client holds another object, whose lookups go through that binding (the
// server's own object holds nothing for anyone). So the last client's
// release unloads a hidden window, and the next creation loads and binds it
// again.
class ChemicalSubstance : public automation::Dispatch {
 public:
  // The creation step: loads the window, then locates and binds the
  // database file, prompting for it when it is missing. The engine's error
  // for a file that is no element table passes to the caller; given
  // `badFile` (a user is there to ask), it goes there and the prompt asks
  // again. Given `notAsked` (nobody can see a prompt), a missing file goes
  // there instead of to the prompt: the object keeps the remembered path and
  // weighs with no element table.
  explicit ChemicalSubstance(WindowSlot& window, const TellBadFile& badFile = {},
                             const TellNotAsked& notAsked = {});

  // The creation step again, for an object that outlived the window or
  // whose file nobody was asked for: loads the window and locates and binds
  // the database file once more.
  void LoadWindow(const TellBadFile& badFile = {}, const TellNotAsked& notAsked = {});

  // "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(&O)...": the user picks an element table with the
  // locating steps' prompt; it is bound at once, becomes this object's path
  // and is stored as the final release stores it. A cancel changes nothing.
  // A failed save raises the Settings error, with the new table bound.
  void ChooseDataBaseFile(const TellBadFile& badFile);

  // Notes the remembered path as it is stored now, once the creation step
  // has read it; for the server's own object, whose path may grow old.
  void NoteStoredPath();
  // Makes the final release store the path only while nothing has been
  // stored since NoteStoredPath: neither a release of another object of this
  // process nor anyone else has changed the setting. For the idle end, which
  // no user asked for and so must not put back an older path.
  void KeepNewerStoredPath() { keepNewerStoredPath_ = true; }

  QString Name;
  QString Formula;

  // FormulaWeight of Formula itself, so the brackets stay rewritten in the
  // field, narrowed to the nearest single. Overflow when the weight lies
  // beyond a single; NoElementTable while no element table is bound.
  float Weight();
  // The same weighing, with the figures `request` asks for: for the
  // methods of Pelorin.ChemicalSubstance.Details, with Weight's errors.
  Weighing Details(const WeighingRequest& request = {});
  // The element table Formula is weighed on, for the bench's methods.
  const ElementTable& Table() const { return table_; }

  QVariant GetProperty(const automation::MemberDescription& member) override;
  void PutProperty(const automation::MemberDescription& member, const QVariant& value) override;
  // Composition() → a(sdd): symbol as stored, amount, mass fraction;
  // Skipped() → a(is): position from 1 in Formula, the characters;
  // CountedFormula() → s: the formula as counted, in Hill order;
  // WeightUncertainty() → d: the weight's standard uncertainty from the
  // standard atomic weights, or UnknownUncertainty saying which element
  // they do not cover; MonoisotopicMass() → d, of a charged formula its
  // ion's; MassToCharge(s adduct) → d, of the ion's monoisotopic peak (an
  // empty adduct for a charged formula's own ion); IsotopePattern(d
  // minimum_relative_intensity) → a(dd): mass and intensity (the largest
  // 100) of each peak; IonIsotopePattern(s ion, d cutoff) → a(dd), the
  // same of an ion; MostAbundantMass(s ion) → d, of the most abundant
  // isotopologue (an ion's m/z); MolarMass() → d, labelled atoms at their
  // nuclides' masses, the rest at the table's weights. And the methods of
  // Pelorin.ChemicalSubstance.Finder (finder_methods.h) and
  // Pelorin.ChemicalSubstance.Bench (server/bench_methods.cpp), on this
  // object's element table.
  std::vector<QVariantList> CallMethod(const automation::MethodDescription& method,
                                       const QVariantList& arguments) override;
  // The final-release step: stores the path, and unloads the window unless
  // it is in use. A window the user sees stays, with its texts and its
  // binding, and so does the binding another client's object weighs with:
  // one program's release must not take them from anyone else.
  void FinalRelease() override;

  // Runs `releaseAll`, which makes many final releases one after another
  // (those of a client that went away), and stores only the path of the last
  // of them, once, at the end: each save would overwrite the one before with
  // nothing served in between. A failed save raises the Settings error.
  static void ReleaseTogether(const std::function<void()>& releaseAll);

 private:
  WindowSlot& window_;
  ElementTable table_;
  QString DataBaseFileName;
  // What the setting held at NoteStoredPath, and how many saves this process
  // had made by then.
  QString storedAtRead_;
  long long savesAtRead_ = 0;
  bool keepNewerStoredPath_ = false;
  // Formula as last put, before any rewrite of its brackets.
  QString written_;
};

// The description and registration data of the class.
const automation::ClassDescription& ChemicalSubstanceClass();

}  // namespace pelorin
