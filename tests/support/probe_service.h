#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/shell/runtime.h"
#include "platform/shell/service.h"
#include "probe_line.h"

namespace tarnwick::test {

// The service a probe's test page reaches as backend.Probe. Report(text) tells the test
// what the page saw, as one "REPORT <text>" line; the start hook keeps the runtime handle
// (runtime()) and then calls the probe's Started. A probe derives from it under its own
// name and adds its methods in Methods; both are optional.
template <typename Probe>
class ProbeService : public platform::shell::Service, public std::enable_shared_from_this<Probe> {
 public:
  platform::Error Startup(platform::shell::ShellRuntime runtime) {
    runtime_ = std::make_shared<platform::shell::ShellRuntime>(std::move(runtime));
    static_cast<Probe*>(this)->Started(*runtime_);
    return {};
  }

  bool Report(std::string text) {
    PrintLine("REPORT", text);
    return true;
  }

  platform::shell::ServiceDescription Describe() final {
    using platform::shell::MakeMethod;
    const std::shared_ptr<Probe> self = this->shared_from_this();
    const std::shared_ptr<ProbeService> base = self;
    std::vector<platform::shell::Method> methods = self->Methods(self);
    methods.push_back(MakeMethod("Startup", base, &ProbeService::Startup));
    methods.push_back(MakeMethod("Report", base, &ProbeService::Report));
    return {"probe", "Probe", std::move(methods)};
  }

 protected:
  void Started(const platform::shell::ShellRuntime&) {}
  std::vector<platform::shell::Method> Methods(const std::shared_ptr<Probe>&) { return {}; }

  // Set once the start hook has run, before Started.
  const std::shared_ptr<platform::shell::ShellRuntime>& runtime() const { return runtime_; }

 private:
  std::shared_ptr<platform::shell::ShellRuntime> runtime_;
};

}  // namespace tarnwick::test
