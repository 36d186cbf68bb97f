// Every field a designer can edit explains itself: the inspector shows its hint as the field's tooltip,
// for a component's own fields and for the fields of the records and assets it holds (lists included).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/content/TypeRegistry.h"

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

struct HintAudit {
  std::vector<std::string> missing;
  std::set<std::string> recordsSeen;

  void fields(const std::string& owner, const std::vector<sky::FieldInfo>& list) {
    for (const sky::FieldInfo& f : list) {
      if (f.hidden) continue;
      if (blank(f.hint)) missing.push_back(owner + "." + f.name);
      record(*f.type);
    }
  }
  void record(const sky::ValueType& t) {
    const sky::ValueType* v = &t;
    while (v->kind == sky::ValueKind::List && v->element) v = v->element;
    if (v->kind != sky::ValueKind::Record && v->kind != sky::ValueKind::Asset) return;
    const sky::RecordType* r = sky::types().findRecord(v->type);
    if (!r || !recordsSeen.insert(r->name).second) return;
    fields(r->name, r->fields);
  }
};

TEST(AuthoringMetadata, EveryEditableFieldHasAHint) {
  skytoss::registerAllTypes();
  const auto types = sky::types().componentTypes();
  ASSERT_FALSE(types.empty());
  HintAudit audit;
  for (const sky::ComponentType* t : types) audit.fields(t->name, t->fields);  // a base's fields under the base
  EXPECT_FALSE(audit.recordsSeen.empty()) << "the walk reaches the records and assets components hold";
  std::string list;
  for (const std::string& m : audit.missing) list += "\n  " + m;
  EXPECT_TRUE(audit.missing.empty()) << "fields without a hint:" << list;
}

}  // namespace
