#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/shell/colour.h"
#include "platform/shell/window_config.h"

namespace platform::shell {

// What the shell's core needs of a platform: one window with a web view, its message
// loop and a way to post work to it. Everything but Post runs on the main thread.
//
// Only the host document ever loads in the view: every navigation and new window the
// shell did not start is refused. A reload would bring back only the empty document the
// host document was written into, so the backend loads the host document again itself
// (refusing the reload where the view asks about it), and the core puts the page in again.
class Backend {
 public:
  // What the view reports, always on the main thread.
  struct PageHandlers {
    // A message the page posted.
    std::function<void(std::string text)> on_message;
    // The document the page lived in is gone: another load has begun.
    std::function<void()> on_document_gone;
    // The host document has finished loading (the first time or again) and holds
    // nothing of the page yet.
    std::function<void()> on_host_loaded;
    // The page's process ended; why says how, as "it crashed". Nothing in the view is
    // live until the host document is loaded again.
    std::function<void(std::string why)> on_page_ended;
  };

  virtual ~Backend() = default;

  // Whether the window takes titles as Unicode (then they pass the language check as
  // they are).
  virtual bool unicode_titles() const = 0;

  // Creates and shows the window and its web view, painted in background from the first
  // frame.
  virtual Error CreateWindow(const ShellConfig& config, Rgba background, PageHandlers handlers) = 0;
  virtual void SetBackground(Rgba background) = 0;
  // Loads the host document, replacing whatever the view shows.
  virtual void LoadHostPage(std::string html) = 0;
  // Leaves only the window's background on screen, for good: no stale page stays.
  virtual void ClearPage() = 0;
  // Evaluates a script; done runs on the main thread when the evaluation has finished,
  // failed, or there is no page or window to run it in (then nothing is evaluated).
  virtual void Evaluate(std::string script, std::function<void()> done) = 0;
  // Runs the task on the main thread, after the tasks posted before it. From any thread;
  // tasks posted once the message loop has ended never run.
  virtual void Post(std::function<void()> task) = 0;
  // Runs the message loop until the window closes or a console interrupt arrives.
  virtual void Run() = 0;
  // Destroys the window if it is still there.
  virtual void CloseWindow() = 0;
  // Opens an http(s) URL or an absolute file path with the desktop's default handler.
  virtual void OpenUrl(const std::string& url) = 0;
  virtual void OpenFile(const std::string& absolute_path) = 0;
};

// The backend of the platform the program is built for.
std::shared_ptr<Backend> NewPlatformBackend();

}  // namespace platform::shell
