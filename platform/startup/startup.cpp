#include "platform/startup/startup.h"

#include "platform/assets/initialize.h"
#include "platform/cpu/initialize.h"
#include "platform/shell/initialize.h"

namespace platform::startup {
namespace {

// The statistics unit asks for what it uses, in this order; the maths and time
// facilities come with the standard library.
void InitializeStatsUnit() {
  cpu::Initialize();
  shell::Initialize();
}

}  // namespace

void Run(void (*register_page_assets)()) {
  assets::Initialize();
  InitializeStatsUnit();
  shell::Initialize();  // the entry's own request; already done
  if (register_page_assets) register_page_assets();
}

}  // namespace platform::startup
