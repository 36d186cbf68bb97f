// Scene text kept reviewable: an edited scene goes back into its own file changing only what was edited.
#pragma once
#include <string>

namespace sky {

/// The scene file `original` with the differences between `before` and `after` applied: two writeScene texts
/// of the same scene, before and after the edits. Everything the edits did not touch keeps its bytes, so with
/// no edits the result is `original` itself; objects are matched by id and components by type and order.
/// ContentError when `original` is not JSON.
std::string patchSceneText(const std::string& original, const std::string& before, const std::string& after);

/// Writes `text` to `path` by way of a temporary file beside it ("<path>.saving") that is synced and then
/// renamed over the old file, so a failed save leaves the old file whole. ContentError naming the file and
/// the cause when anything fails; the temporary file is removed then.
void writeFileAtomically(const std::string& path, const std::string& text);

}  // namespace sky
