#include "screens/SaveNotice.h"

#include "platform/content/TypeRegistry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace skytoss {

using namespace sky;

void SaveNotice::onFirstFrame() {
  if (SceneObject* p = panel.tryGet()) p->setActive(false);
  follow();
}

void SaveNotice::onFrame() { follow(); }

// The store decides: the marker follows it every frame (a disk may fill or free up during the run), the
// panel opens the first time saves fail in a run and not again.
void SaveNotice::follow() {
  SettingsStore* store = SettingsStore::find();
  const bool failing = store && store->savesFailing();
  if (SceneObject* m = marker.tryGet(); m && m->activeSelf() != failing) m->setActive(failing);
  if (!failing || store->noticeShown()) return;
  store->markNoticeShown();
  SceneObject* p = panel.tryGet();
  if (!p) return;
  if (Text* line = panelText.tryGet()) line->text = store->savesFailingNotice();
  p->setActive(true);
}

void SaveNotice::dismiss() {
  if (SceneObject* p = panel.tryGet()) p->setActive(false);
}

void SaveNotice::registerType(TypeRegistry& r) {
  r.component<SaveNotice>()
      .field("panel", &SaveNotice::panel)
      .hint("The card shown once a start when progress cannot be saved; a tap puts it away.")
      .field("panelText", &SaveNotice::panelText)
      .hint("The card's text: why progress will not be saved, in the player's words.")
      .field("marker", &SaveNotice::marker)
      .hint("The small HUD mark that stays while saves fail.")
      .method("dismiss", &SaveNotice::dismiss);
}

}  // namespace skytoss
