#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace pelorin {

class FrmChemical;

// The one place where the server's window lives. There is a single window
// per process, which is either not loaded, loaded and hidden, or loaded and
// shown. Any use of it through Window() while it is not loaded loads it
// first, hidden, in its initial state: empty text boxes and nothing bound
// to dbChemical.
//
// After an unload, once the event loop is idle (the reply to the call that
// unloaded it has gone), or when asked by BuildAhead, a new window is built
// ahead, hidden and never shown, so that the next load finds it ready
// instead of building one while a client waits. It is the window a load
// would build: it is used only while the desktop's font and the screen's
// density are still those it was built with.
class WindowSlot {
 public:
  WindowSlot();
  ~WindowSlot();
  WindowSlot(const WindowSlot&) = delete;
  WindowSlot& operator=(const WindowSlot&) = delete;

  // The window, loaded hidden first when it is not loaded.
  FrmChemical& Window();
  bool IsLoaded() const { return window_ != nullptr; }
  // Loaded and shown to the user (minimized counts as shown).
  bool IsShown() const;
  // Someone relies on the window now: the user sees it, or a client holds
  // an object whose lookups go through its binding (HeldByClients says so).
  // A final release unloads only a window nobody relies on.
  bool IsInUse() const { return IsShown() || (HeldByClients && HeldByClients()); }

  // Creates the window, hidden; does nothing when it is loaded already.
  void Load();
  // Builds the window the next load will take now, unless one is built
  // already: hidden, never shown, and not loaded (this does not count as a
  // load, and IsLoaded() is unchanged).
  void BuildAhead();

  // Makes the window visible, loading it first; the first show after a load
  // shows it minimized, and restoring gives its own size and place.
  void Show();
  // Keeps the window loaded and invisible, loading it first.
  void Hide();
  // Brings the window to the user: loads and shows it, restores it from
  // minimized, raises and activates it.
  void Activate();
  // Destroys the window and its controls, discarding both texts and the
  // binding of dbChemical. Safe from inside one of the window's own
  // handlers: the window is hidden and detached at once (IsLoaded() is false
  // on return) and deleted when control is back in the event loop. Nothing
  // when not loaded.
  void Unload();

  // Hooks the server sets. ExitCommand runs when "Velmoraの終了(&X)" is
  // chosen; the window does nothing else on exit. ClosedByFrame runs after
  // a close by the window's frame has unloaded the window. LoadedChanged
  // runs after every load (true) and unload (false), for the host that ends
  // the process when no window is loaded and no object lives. ShownChanged
  // runs whenever the window is shown or stops being shown (hide, unload).
  // HeldByClients answers whether any client holds an object of the process
  // (the server's own object does not count).
  std::function<void()> ExitCommand;
  // Runs when "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(&O)..." is chosen.
  std::function<void()> OpenCommand;
  std::function<void()> ClosedByFrame;
  std::function<void(bool loaded)> LoadedChanged;
  std::function<void(bool shown)> ShownChanged;
  std::function<bool()> HeldByClients;

 private:
  void OnExitChosen();
  void OnClosedByFrame();
  void TellShown();

  void BuildAheadLater();
  static QString BuildKey();

  struct Deleter {
    void operator()(FrmChemical* window) const;
  };
  std::unique_ptr<FrmChemical, Deleter> window_;
  std::unique_ptr<FrmChemical, Deleter> spare_;  // built ahead, never shown
  QString spareKey_;
  std::unique_ptr<QTimer> buildAhead_;
  bool shown_ = false;  // shown since the last load
  bool toldShown_ = false;
};

}  // namespace pelorin
