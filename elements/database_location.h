#pragma once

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

// The one test by which the server decides whether a path names a file: true
// exactly when the file's length can be queried, which here means that the
// path (after symbolic links) names a regular file. It opens nothing and
// raises nothing; every failure answers false. So do:
// - a folder, as the length query fails on one;
// - a device, pipe or socket: it has no length, and opening a pipe for the
//   engine would wait for a writer forever;
// - empty text.
// A name is taken literally: wildcard characters are no pattern, so "*.mdb"
// is true only when a file of exactly that name exists. A relative name is
// taken from the current folder. A file of length zero is true.
bool FileExists(const QString& path);

// The settings' application name: the executable's file name without its
// last extension (QFileInfo::completeBaseName, so "chemical" for both
// "chemical" and "chemical.bin", and "my.tool" for "my.tool.bin").
QString DatabaseSettingsApplication(const QString& executablePath);

// The database file used when nothing is stored: the executable's folder,
// "/", the application name and ".mdb", plainly joined. The folder never
// ends in "/" except at the root, where no second "/" is added
// ("/chemical" gives "/chemical.mdb", not "//chemical.mdb").
QString DefaultDataBaseFileName(const QString& executablePath);

// Where an installed package keeps the same file: the data folder beside
// the executable's, <folder>/../share/pelorin/<application name>.mdb, with
// the ".." resolved ("/usr/bin/chemical" gives "/usr/share/pelorin/chemical.mdb").
QString InstalledDataBaseFileName(const QString& executablePath);

// What the locating steps read when nothing is stored: the default above
// whenever that file is there (a build tree, or a copy kept beside the
// program); failing that the installed data folder's file, if that one is
// there; failing both the default, so that the prompt follows as it would.
// Only the missing-setting case comes here: a stored path is used as it
// stands, even when it names no file and the installed one would do.
QString DataBaseFileNameWhenNothingStored(const QString& executablePath);

// The path the locating steps start from: the remembered one (application
// name, section "Settings", key "DataBaseFileName"), or the one above
// when nothing is stored. Prompts for nothing and opens nothing.
QString RememberedDataBaseFileName(const QString& executablePath);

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

// The remembered path as the store holds it now; empty when nothing is
// stored (or the store cannot be read).
QString StoredDataBaseFileName();

// The saving step, run at an object's final release: stores
// `DataBaseFileName` under the same setting, whatever it holds (when the
// setting holds that text already, the store is left as it is). A failed
// save raises pelorin::Error (ErrorCode::Settings).
void SaveDataBaseFileName(const QString& DataBaseFileName, const QString& executablePath);
void SaveDataBaseFileName(const QString& DataBaseFileName);

}  // namespace pelorin
