/*
 * Runs component operations that were bound in data, and reads, writes and copies those bindings.
 * Reading stores type and method names and defers object paths until the tree exists. Invoke then
 * resolves component and method afresh each time, and runs the listeners added by code after the
 * bound calls.
 */
#include "platform/scene/bound_event.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/objects.h"

namespace engine {

namespace {
std::string CallName(const PersistentCall& c) { return c.typeName + "." + c.method; }

// A findName wins over the stored target. The result is null when the object, the component or the
// method is missing, so a non-null result guarantees that *method is set.
Component* FindTarget(const PersistentCall& c, const MethodInfo** method) {
  GameObject* go = c.findName.empty() ? c.target.get() : Find(c.findName);
  if (!go) return nullptr;
  Component* comp = go->GetComponentByTypeName(c.typeName);
  if (!comp) return nullptr;
  *method = comp->typeInfo()->method(c.method);
  return *method ? comp : nullptr;
}
}  // namespace

void BoundEvent::Invoke(const CallArg& value) {
  // Copy: a call may close the screen that owns this event.
  auto snapshot = calls;
  for (auto& c : snapshot) {
    const MethodInfo* m = nullptr;
    Component* comp = FindTarget(c, &m);
    if (!comp) {
      // The key joins call and searched name, so calls that share both also share one report.
      Log::ErrorOnce("call:" + CallName(c) + c.findName,
                     Format("Bound call {0} has no target{1}", CallName(c),
                            c.findName.empty() ? std::string() : " named " + c.findName));
      continue;
    }
    // An empty arg means the binding gave no constant, so the widget's value goes through instead.
    m->call(comp, std::holds_alternative<std::monostate>(c.arg) ? value : c.arg);
  }
  listeners.Invoke(value);
}

Subscription BoundEvent::AddListener(std::function<void()> fn) {
  // Listeners receive a CallArg; the wrapper owns fn and drops the value.
  return listeners.Add([fn = std::move(fn)](const CallArg&) { fn(); });
}

Subscription BoundEvent::AddListener(Object* owner, std::function<void()> fn) {
  return listeners.Add(owner, [fn = std::move(fn)](const CallArg&) { fn(); });
}

// Anything but an array leaves the event as it was. Within an array a malformed element is
// reported and skipped, and the others are still read.
void Codec<BoundEvent>::read(const Json& j, BoundEvent& v, LoadContext& ctx) {
  if (!j.is_array()) return ctx.error("expected an array of calls");
  v.calls.clear();
  v.calls.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    ctx.pushField("[" + std::to_string(i) + "]");
    // Each way out of the loop body must call this, or the pushed index would stay in the path of
    // later errors.
    auto done = [&] { ctx.popField(); };
    if (!e.is_object()) {
      ctx.error("expected a call {\"target\": path, \"call\": \"Type.Method\"}");
      done();
      continue;
    }
    bool bad = false;
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "find" && it.key() != "call" && it.key() != "arg") {
        ctx.error("unknown call member \"" + it.key() + "\"");
        bad = true;
      }
    auto call = e.find("call");
    std::string callName = call != e.end() && call->is_string() ? call->get<std::string>() : "";
    // The last dot splits the name, so "A.B.Run" gives type "A.B" and method "Run". A missing dot,
    // ".Run" and "Run." are refused.
    size_t dot = callName.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == callName.size()) {
      ctx.error("\"call\" must be \"Type.Method\"");
      bad = true;
    }
    auto target = e.find("target");
    auto find = e.find("find");
    // The first test is true when both members are present or both absent, so exactly one must be
    // given.
    if ((target == e.end()) == (find == e.end()) ||
        (target != e.end() && !target->is_string()) || (find != e.end() && !find->is_string())) {
      ctx.error("a call needs either \"target\" (object path) or \"find\" (object name)");
      bad = true;
    }
    // Checked only here so that one pass reports all the shape errors of an element.
    if (bad) {
      done();
      continue;
    }
    v.calls.emplace_back();
    // Position in v.calls, not in the JSON: if element 0 was skipped, element 1 gets index 0. The
    // deferred assignments below need this one.
    size_t index = v.calls.size() - 1;
    PersistentCall& pc = v.calls.back();
    pc.typeName = callName.substr(0, dot);
    pc.method = callName.substr(dot + 1);
    const TypeInfo* type = TypeRegistry::Find(pc.typeName);
    const MethodInfo* method = type ? type->method(pc.method) : nullptr;
    if (!type) ctx.error("unknown component type " + pc.typeName);
    else if (!method) ctx.error(pc.typeName + " has no bindable operation " + pc.method);
    // Constant argument.
    ArgKind given = ArgKind::None;
    if (auto a = e.find("arg"); a != e.end()) {
      if (a->is_boolean()) { pc.arg = a->get<bool>(); given = ArgKind::Bool; }
      else if (a->is_number_integer()) { pc.arg = a->get<int>(); given = ArgKind::Int; }
      else if (a->is_number()) { pc.arg = a->get<float>(); given = ArgKind::Float; }
      else if (a->is_string()) { pc.arg = a->get<std::string>(); given = ArgKind::String; }
      else if (a->is_object() && a->contains("ref") && (*a)["ref"].is_string()) {
        given = ArgKind::Object;
        // The assignment runs later through this address and index, so the event must not move and
        // its calls must keep their places until then.
        BoundEvent* ev = &v;
        ctx.deferRef((*a)["ref"].get<std::string>(), [ev, index](GameObject* go) {
          ev->calls[index].arg = Ref<GameObject>(go);
          return std::string();
        });
      } else {
        ctx.error("\"arg\" must be an int, float, string, bool or {\"ref\": path}");
      }
    }
    if (method) {
      // A missing argument fits every method, since Invoke may supply the widget's value.
      // Otherwise the kinds must match, except that an int may serve as a float and int and bool
      // may stand in for each other.
      ArgKind want = method->arg;
      bool ok = given == ArgKind::None || given == want ||
                (want == ArgKind::Float && given == ArgKind::Int) ||
                (want == ArgKind::Int && given == ArgKind::Bool) || (want == ArgKind::Bool && given == ArgKind::Int);
      if (want == ArgKind::None && given != ArgKind::None) ok = false;
      if (!ok)
        ctx.error(Format("{0}.{1} takes {2}, the call gives {3}", pc.typeName, pc.method, ArgKindName(want),
                         ArgKindName(given)));
    }
    if (target != e.end()) {
      BoundEvent* ev = &v;
      std::string typeName = pc.typeName;
      ctx.deferRef(target->get<std::string>(), [ev, index, typeName](GameObject* go) -> std::string {
        // The returned text is the error; target stays null in that case.
        if (!go->GetComponentByTypeName(typeName)) return "'" + go->path() + "' has no component " + typeName;
        ev->calls[index].target = Ref<GameObject>(go);
        return {};
      });
    } else {
      // Not looked up now, because the named object need not exist until the call is made.
      pc.findName = find->get<std::string>();
    }
    done();
  }
}

void Codec<BoundEvent>::write(const BoundEvent& v, Json& out) {
  out = Json::array();
  for (auto& c : v.calls) {
    Json e;
    if (!c.findName.empty()) e["find"] = c.findName;
    else if (GameObject* t = c.target.get()) e["target"] = t->path();
    e["call"] = CallName(c);
    // A call without a constant writes no "arg", which reads back as the empty argument.
    std::visit(
        [&](auto&& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, Ref<GameObject>>) {
            if (GameObject* g = a.get()) e["arg"] = Json{{"ref", g->path()}};
          } else if constexpr (!std::is_same_v<A, std::monostate>) {
            e["arg"] = a;
          }
        },
        c.arg);
    out.push_back(e);
  }
}

void Codec<BoundEvent>::copy(BoundEvent& d, const BoundEvent& s, CloneContext& ctx) {
  d.calls = s.calls;
  // After the plain copy, targets and object arguments still point into the source tree; remap
  // moves those that were cloned along with it. Calls by findName have no target to move and
  // resolve by name as before.
  for (auto& c : d.calls) {
    if (GameObject* t = c.target.get()) c.target = Ref<GameObject>(static_cast<GameObject*>(ctx.remap(t)));
    if (auto* r = std::get_if<Ref<GameObject>>(&c.arg))
      if (GameObject* g = r->get()) *r = Ref<GameObject>(static_cast<GameObject*>(ctx.remap(g)));
  }
  // Listeners added by code belong to the original.
}

}  // namespace engine
