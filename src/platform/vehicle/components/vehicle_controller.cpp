/*
 * Ties a simulated Car to a scene object. Enabling builds the car and lets the object's Rigidbody
 * and BoxCollider stand in for the body and collider that the car owns; disabling or destruction
 * undoes this. At each fixed step input sources write `input`, the public fields go into the car,
 * the car steps, and the engine state comes back. LateUpdate then poses the visual wheels and
 * steering wheel. The public fields survive without a car, so settings made while disabled apply
 * at the next build.
 */
#include "platform/vehicle/components/vehicle_controller.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/physics_system.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/scene/describe.h"

namespace engine {

namespace {
std::vector<VehicleController*>& Registry() {
  // Never freed: controllers may outlive static teardown at exit.
  static auto* list = new std::vector<VehicleController*>();
  return *list;
}

// Compares exactly, without a tolerance, since the question is whether someone changed a value. A
// new parameter that affects the body's mass, shape or inertia must be added here, or editing it
// at run time will not rebuild the body.
bool SameBody(const CarParams& a, const CarParams& b) {
  return a.mass == b.mass && a.chassisHalfExtents == b.chassisHalfExtents && a.chassisCenter == b.chassisCenter &&
         a.chassisColliderLift == b.chassisColliderLift && a.centerOfMass == b.centerOfMass && a.inertiaScale == b.inertiaScale;
}
}  // namespace

void VehicleController::describe(Describer<VehicleController>& d) {
  d.field("params", &VehicleController::params, "the car's tunables (CarParams fields by name)");
  d.field("canControl", &VehicleController::canControl, "false: input ignored, brakes held");
  d.field("engineRunning", &VehicleController::engineRunning);
  d.field("engineStarting", &VehicleController::engineStarting);
  d.field("lowBeamHeadLightsOn", &VehicleController::lowBeamHeadLightsOn);
  d.field("wheelFL", &VehicleController::wheelFL, "visual wheel, front left");
  d.field("wheelFR", &VehicleController::wheelFR, "visual wheel, front right");
  d.field("wheelRL", &VehicleController::wheelRL, "visual wheel, rear left");
  d.field("wheelRR", &VehicleController::wheelRR, "visual wheel, rear right");
  d.field("steeringWheel", &VehicleController::steeringWheel, "steering-wheel model, turned about its z axis");
  d.field("steeringWheelTurnDeg", &VehicleController::steeringWheelTurnDeg, "degrees at full steer input");
  d.field("chassisCollider", &VehicleController::chassisCollider, "the chassis box (made when empty)");
  d.method("StartEngine", &VehicleController::StartEngine);
  d.method("KillEngine", &VehicleController::KillEngine);
}

// --- life cycle ------------------------------------------------------------------

void VehicleController::OnEnable() { BuildCar(); }

// Disabling the controller (or its object) takes the car out of the world;
// enabling builds it again at the object's pose.
void VehicleController::OnDisable() { DestroyCar(); }

// Harmless after OnDisable: DestroyCar does nothing when the car is gone and the controller is off
// the list.
VehicleController::~VehicleController() { DestroyCar(); }

void VehicleController::BuildCar() {
  if (car_) return;
  GameObject* go = gameObject();
  Rigidbody* rb = GetComponent<Rigidbody>();
  if (!rb) rb = AddComponent<Rigidbody>();
  rigidbody_ = rb;
  BoxCollider* box = chassisCollider.get();
  // A box on another object cannot stand in for this body, so a new one is made here and the
  // reference replaced.
  if (!box || box->gameObject() != go) {
    box = AddComponent<BoxCollider>();
    chassisCollider = box;
  }
  // The box mirrors the chassis so a copy of the object (or a body made
  // after the controller is gone) keeps the car's shape.
  box->center = ChassisColliderCenter(params);
  // The helper returns half extents and the collider takes full size: 0.9 m becomes 1.8 m.
  box->size = ChassisColliderHalfExtents(params) * 2.f;
  box->friction = 0.35f;
  box->bounciness = 0.1f;

  CarParams p = params;
  // Only the car's copy gets the layer; `params` keeps what was set. Clamping turns a layer of -1
  // into 0.
  p.layer = std::clamp(go->layer, 0, kLayerCount - 1);
  Transform& t = transform();
  car_ = std::make_unique<Car>(Physics::world(), p, t.position(), t.rotation(), detail::PackRef(box));
  // Remembers which body values the car was made with; FixedUpdate compares against them to decide
  // on a rebuild.
  built_ = params;
  box->AdoptCollider(car_->chassisCollider());
  rb->AdoptBody(car_->body());
  car_->canControl = canControl;
  car_->engineRunning = engineRunning;
  car_->engineStarting = engineStarting;
  car_->lowBeamHeadLightsOn = lowBeamHeadLightsOn;

  // Each wheel model's rotation is stored relative to the body, so a model authored with its own
  // turn keeps it while it steers and spins. The wheels should be at rest, unsteered, at this
  // moment. A missing wheel gets the identity.
  Quat inv = t.rotation().inverse();
  const Ref<Transform>* wheels[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
  for (int i = 0; i < 4; ++i)
    wheelBase_[i] = wheels[i]->get() ? (inv * wheels[i]->get()->rotation()).normalized() : Quat{};
  steeringWheelBase_ = steeringWheel ? steeringWheel->localRotation : Quat{};
  if (!listed_) {
    Registry().push_back(this);
    listed_ = true;
  }
}

void VehicleController::DestroyCar() {
  // Taken off the list before the car goes, so a controller found through All() has a car.
  if (listed_) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    listed_ = false;
  }
  if (!car_) return;
  // The stand-ins give the car's body and box back before they die.
  if (Rigidbody* rb = rigidbody_.get(); rb && rb->adopted()) rb->AdoptBody({});
  if (BoxCollider* box = chassisCollider.get()) box->AdoptCollider({});
  car_.reset();
}

void VehicleController::RebuildBody() {
  if (!car_) return;
  // The car must have the new parameters before it remakes its body from them.
  PushParams();
  car_->RebuildBody();
  // Without this the next step would see the same difference and rebuild again.
  built_ = params;
  if (BoxCollider* box = chassisCollider.get()) {
    box->center = ChassisColliderCenter(params);
    box->size = ChassisColliderHalfExtents(params) * 2.f;
    box->AdoptCollider(car_->chassisCollider());
  }
  if (Rigidbody* rb = rigidbody_.get()) rb->AdoptBody(car_->body());
}

void VehicleController::PushParams() {
  int layer = std::clamp(gameObject()->layer, 0, kLayerCount - 1);
  // Needs a car. The assignment overwrites the whole struct, its layer included, so the layer is
  // set again right after it.
  car_->params = params;
  car_->params.layer = layer;
}

// --- the fixed step and the frame --------------------------------------------------------

void VehicleController::FixedUpdate() {
  if (!car_) return;
  const float dt = Time::fixedDeltaTime;
  // The wheels need the ground in the world, and a pose set by code.
  Physics::SyncTransforms();
  if (Rigidbody* rb = rigidbody_.get()) rb->PushTransform();

  // Walks a copy, because a source may add or remove sources while it writes. Plain sources go
  // first and adjusters second, whatever order they were added in: a driver asks for full
  // throttle, then an assist can reduce what it finds in `input`.
  asking_.assign(sources_.begin(), sources_.end());
  for (bool adjusters : {false, true})
    for (const Source& source : asking_) {
      // `source.input` is a raw pointer to the same component, so it may be used only once the Ref
      // shows that the component still exists.
      Component* c = source.component.get();
      if (!c || !source.input || !c->isActiveAndEnabled()) continue;
      if (source.input->AdjustsInput() == adjusters) source.input->WriteInput(*this, input, dt);
    }
  asking_.clear();
  std::erase_if(sources_, [](const Source& s) { return !s.component; });
  if (!car_) return;  // a driver may have switched us off

  // A rebuild is kept for changes to the body; the usual step only copies the parameters.
  if (!SameBody(params, built_)) {
    RebuildBody();
  } else {
    PushParams();
  }
  car_->canControl = canControl;
  car_->engineRunning = engineRunning;
  car_->engineStarting = engineStarting;
  car_->lowBeamHeadLightsOn = lowBeamHeadLightsOn;
  car_->input = input;
  car_->FixedUpdate(dt);
  // The car changes these itself, for instance when starting ends in running. Without the copy
  // back, the next step would push the old state in again.
  engineRunning = car_->engineRunning;
  engineStarting = car_->engineStarting;
}

void VehicleController::LateUpdate() {
  if (!car_) return;
  Vec3 p;
  Quat r;
  car_->pose(&p, &r);
  const CarParams& cp = car_->params;
  const Ref<Transform>* wheels[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
  // The wheels of an axle share their steering angle: the steered frame is made once per axle.
  Quat steered[2];
  // Wheels run front left, front right, rear left, rear right, so index axle * 2 is the left wheel
  // of each axle: 0 and 2.
  for (int axle = 0; axle < 2; ++axle)
    steered[axle] = r * Quat::AngleAxis(car_->wheels()[axle * 2].steerAngle, Vec3::up());
  for (int i = 0; i < 4; ++i) {
    Transform* t = wheels[i]->get();
    if (!t) continue;
    const WheelState& w = car_->wheels()[i];
    // From the pose after the step, not the step's own wheel centre: that
    // lags a step behind the chassis.
    Vec3 local = car_->wheelLocalMount(i) - Vec3::up() * (cp.suspensionTravel - w.compression);
    // With 0.2 m of travel and 0.05 m of compression the wheel centre hangs 0.15 m below its
    // mount.
    t->SetPosition(p + r * local);
    // Read from right to left: the model's own rotation, the spin about the axle, then steering
    // and body. Swapping spin and steering would make a steered wheel wobble.
    t->SetRotation((steered[i / 2] * Quat::AngleAxis(w.rotation, Vec3::right()) * wheelBase_[i]).normalized());
  }
  // Half steer to the right with 400 degrees of full turn gives -200 degrees, applied to the
  // rotation stored at build so that it does not add up over frames.
  if (Transform* sw = steeringWheel.get()) {
    // Positive input steers right: the rim turns clockwise seen from the seat.
    sw->localRotation =
        (steeringWheelBase_ * Quat::AngleAxis(-steerInput() * steeringWheelTurnDeg * kDeg2Rad, Vec3::forward()))
            .normalized();
  }
}

// --- what the game reads --------------------------------------------------------------------

float VehicleController::driftAngle() const { return car_ ? car_->driftAngle() : 0.f; }
// Without a car the getters answer as for a car at rest: zero speed and rpm, first gear, direction
// forward.
float VehicleController::speed() const { return car_ ? car_->kmh() : 0.f; }
int VehicleController::direction() const { return car_ ? car_->direction() : 1; }
float VehicleController::engineRPM() const { return car_ ? car_->engineRPM() : 0.f; }
int VehicleController::gear() const { return car_ ? car_->gear() : 1; }
float VehicleController::steerInput() const { return std::clamp(input.steer, -1.f, 1.f); }
float VehicleController::maxSteerAngle() const { return params.maxSteerAngleDeg; }
// The front left wheel speaks for the car; the simulation keeps radians, this returns degrees.
float VehicleController::steerAngle() const { return car_ ? car_->wheels()[kFL].steerAngle * kRad2Deg : 0.f; }
bool VehicleController::Smoke() const { return car_ && car_->Smoke(); }

const WheelState& VehicleController::wheel(int i) const {
  // One shared default state answers for a bad index or a missing car. Otherwise the reference
  // points into the car and ends with it.
  static const WheelState kNone{};
  if (!car_ || i < 0 || i > 3) return kNone;
  return car_->wheels()[static_cast<size_t>(i)];
}

Rigidbody* VehicleController::rigidbody() const { return rigidbody_.get(); }

void VehicleController::StartEngine() {
  // Only raises the flag; the car sees it at the next fixed step. KillEngine also tells the car
  // directly, so it takes effect at once.
  if (!engineRunning) engineStarting = true;
}

void VehicleController::KillEngine() {
  engineRunning = false;
  engineStarting = false;
  if (car_) car_->KillEngine();
}

void VehicleController::Teleport(const Vec3& position, const Quat& rotation) {
  // Set even without a car, since enabling builds the car at the object's pose.
  transform().SetPosition(position);
  transform().SetRotation(rotation);
  if (!car_) return;
  car_->Teleport(position, rotation);
  // Passes the new pose to the rigidbody as well, so that object, body and car agree before the
  // next step.
  if (Rigidbody* rb = rigidbody_.get()) rb->PushTransform();
}

// The live list, in the order the cars were built. Enabling or disabling a controller changes it,
// so do not do that while iterating.
const std::vector<VehicleController*>& VehicleController::All() { return Registry(); }

void VehicleController::AddInputSource(Component* source) {
  if (!source) return;
  for (const Source& s : sources_)
    if (s.component.get() == source) return;
  // The cast gives null for a component that is no input source; it stays listed but FixedUpdate
  // skips it.
  sources_.push_back({Ref<Component>(source), dynamic_cast<VehicleInputSource*>(source)});
}

void VehicleController::RemoveInputSource(Component* source) {
  // Also sweeps out entries whose component has been destroyed.
  std::erase_if(sources_, [&](const Source& s) { return !s.component || s.component.get() == source; });
}

}  // namespace engine
