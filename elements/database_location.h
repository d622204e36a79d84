#pragma once

#include "elements/database_path.h"

#include <QString>

#include <functional>
#include <optional>

namespace pelorin {

class CommonDialog;
class DataControl;
class Error;

// Tells a user that the file about to be bound is no element table: the
// database engine's error for it. Given one, the locating steps ask again
// after it instead of passing the error on.
using TellBadFile = std::function<void(const Error& engineError)>;

// Tells that the file the locating steps would use is missing and that
// nobody was asked for another: a process started for a client whose window
// no user has seen would wait on a prompt nobody can see. Given one, the
// locating steps call it in place of the prompt.
using TellNotAsked = std::function<void(const QString& missingFile)>;

// The locating steps, run when a ChemicalSubstance is created and the window
// is loaded. Reads the remembered path (application name, section
// "Settings", key "DataBaseFileName", the default above when nothing is
// stored) into `DataBaseFileName`. When no file is there, prompts once with
// `dialog` (the types "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)" and "全てのﾌｧｲﾙ(*.*)", the first
// selected, the name "*.mdb") and takes the prompt's FileName whatever the
// user did. Then, if a file is there, binds `data` to it and the table ATOMS
// and refreshes it; otherwise calls `unloadWindow`. Nothing is stored here.
// A file that is there but that the engine cannot open as an element table:
// without `badFile` its error passes to the caller unchanged (a server
// started for a client has nobody to ask). With it, the error goes to
// `badFile` and the same prompt opens again, as often as the user picks
// such a file; a cancel there leaves the window unloaded, as above.
// Given `notAsked`, a missing file is not prompted for: `notAsked` hears
// its name, `DataBaseFileName` keeps the remembered path (so that the final
// release stores what was stored, and a path to a drive not mounted now is
// not lost) and the window is unloaded, as after a prompt that found none.
void LocateDataBaseFile(QString& DataBaseFileName, DataControl& data, CommonDialog& dialog,
                        const std::function<void()>& unloadWindow, const QString& executablePath,
                        const TellBadFile& badFile = {}, const TellNotAsked& notAsked = {});
// The same for the running executable (QCoreApplication::applicationFilePath()).
void LocateDataBaseFile(QString& DataBaseFileName, DataControl& data, CommonDialog& dialog,
                        const std::function<void()>& unloadWindow, const TellBadFile& badFile = {},
                        const TellNotAsked& notAsked = {});

// The user's own choice of the element table: the locating steps' prompt,
// the same file types and name; a picked file that is no element table goes
// to `badFile` and the prompt opens again. Binds `data` to the file picked
// and answers its path; answers nothing when the user cancels, and `data`
// keeps what it was bound to, also after a bad pick. Nothing is stored here.
std::optional<QString> ChooseDataBaseFile(DataControl& data, CommonDialog& dialog, const TellBadFile& badFile);

}  // namespace pelorin
