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
class Backend {
 public:
  using MessageHandler = std::function<void(std::string text)>;

  virtual ~Backend() = default;

  // Whether the window takes titles as Unicode (then they pass the language check as
  // they are).
  virtual bool unicode_titles() const = 0;

  // Creates and shows the window and its web view, painted in background from the first
  // frame. Every message the page posts goes to on_message, on the main thread.
  virtual Error CreateWindow(const ShellConfig& config, Rgba background,
                             MessageHandler on_message) = 0;
  virtual void SetBackground(Rgba background) = 0;
  // Shows the host document and evaluates the page-side runtime in it once it has loaded.
  virtual void LoadHostPage(std::string html, std::string runtime_js) = 0;
  // Evaluates a script; done runs on the main thread when the evaluation has finished,
  // failed, or the window is gone.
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
