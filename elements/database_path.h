#pragma once

// Where the element table's file is found and remembered: paths and the
// stored setting only, no prompt and no window toolkit, so that the batch
// weigher links none.

#include <QString>

namespace pelorin {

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
