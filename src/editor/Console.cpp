// The console panel: the log's lines as they are written (the game's errors during Play among them),
// newest at the bottom; errors in red, warnings in yellow.
#include <imgui.h>

#include "EditorInternal.h"
#include "platform/core/Log.h"

namespace skytoss::editor {

namespace {
constexpr size_t kConsoleLines = 500;
}

void Editor::Impl::followLog() {
  // Only what was written since the last frame is copied.
  std::vector<sky::LogLine> fresh = sky::Log::linesSince(logSeen);
  logSeen = sky::Log::written();
  for (sky::LogLine& l : fresh) {
    if (l.level >= sky::LogLevel::Error) ++consoleErrors;
    console.push_back(std::move(l));
  }
  while (console.size() > kConsoleLines) console.pop_front();
  if (!fresh.empty()) consoleScroll = true;
}

void Editor::Impl::drawConsole() {
  followLog();
  if (!consoleShown()) return;
  ImGui::SetNextWindowPos(ImVec2(consoleRect.x, consoleRect.y));
  ImGui::SetNextWindowSize(ImVec2(consoleRect.w, consoleRect.h));
  ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  if (ImGui::SmallButton("Clear")) console.clear(), consoleErrors = 0;
  noteWidget("Console:Clear");
  ImGui::SameLine();
  ImGui::TextDisabled("%zu line(s), %d error(s)", console.size(), consoleErrors);
  ImGui::BeginChild("##lines");
  for (const sky::LogLine& l : console) {
    const ImVec4 colour = l.level >= sky::LogLevel::Error     ? ImVec4(1, 0.4f, 0.35f, 1)
                          : l.level == sky::LogLevel::Warning ? ImVec4(1, 0.85f, 0.3f, 1)
                                                              : ImVec4(0.8f, 0.8f, 0.8f, 1);
    ImGui::TextColored(colour, "%s", l.text.c_str());
  }
  if (consoleScroll) ImGui::SetScrollHereY(1.0f);
  consoleScroll = false;
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace skytoss::editor
