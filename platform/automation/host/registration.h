#pragma once

#include <QString>

namespace pelorin::automation {

// The argument with which the bus starts a server for a client. Its presence
// in the command line, and nothing else, makes the start mode 1.
inline constexpr char kEmbeddingMarker[] = "--embedding";

// Text of the D-Bus service file that lets the bus start `executable` for the
// bus name `identifier`:
//
//   [D-BUS Service]
//   Name=Pelorin.ChemicalSubstance
//   Exec='/usr/bin/chemical' --embedding
//
// The path is written with ExecArgument, so blanks, quotes, "$" and "\" in it
// reach the program unchanged.
// Throws Error(Automation) for an identifier that is no valid bus name or a
// path with a line break or NUL, either of which would let the path add
// lines of its own to the file.
QString ServiceFileText(const QString& identifier, const QString& executable);

// One argument of an Exec line as the bus reads it back: single-quoted for
// its shell-like split (a quote inside becomes '\''), then every backslash
// doubled for its desktop-entry reading. "/a b/it's" gives '/a b/it'\\''s'.
QString ExecArgument(const QString& argument);

// $XDG_DATA_HOME/dbus-1/services/<identifier>.service, ~/.local/share when
// XDG_DATA_HOME is unset.
QString UserServiceFilePath(const QString& identifier);

// Registration on request: writes the user's service file when it is missing
// or differs from ServiceFileText (for example names another executable), in
// one atomic replace. Answers whether it wrote. Throws Error(Automation) with
// the path and the reason when the file cannot be written.
bool EnsureServiceFile(const QString& identifier, const QString& executable);

// Removes the user's service file when it names `executable`; answers whether
// it did. A file naming another executable is left alone. Throws
// Error(Automation) with the reason when it cannot be removed.
bool RemoveServiceFile(const QString& identifier, const QString& executable);

// The program an Exec line starts, as the bus reads it: the line's value
// unescaped as a desktop-entry value, then its first word split like a shell
// does ('...', "...", \). ExecProgram(ServiceFileText(id, exe)'s Exec value)
// gives exe back.
QString ExecProgram(const QString& execValue);

// The executable that the first service file for `identifier` in the session
// bus's standard service folders names: $XDG_RUNTIME_DIR/dbus-1/services,
// $XDG_DATA_HOME/dbus-1/services, then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), in that order. A file counts by its Name line,
// whatever it is called. Empty when none of them has one.
QString StandardServiceExecutable(const QString& identifier);

// The rule for a start: register only when the bus would otherwise start
// nothing for the name (`activatable` false), or an executable that no longer
// exists. A service file the bus found outside the standard folders, or one
// naming an existing program, is a working registration and never replaced
// by a start, so a run from a build tree leaves an installed server alone.
bool StartShouldRegister(const QString& identifier, bool activatable);

}  // namespace pelorin::automation
