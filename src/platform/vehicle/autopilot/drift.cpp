// The drift style: corners found on the line, the entry chosen per corner,
// the slide held and linked, and grip driving in between.
#include <algorithm>
#include <cmath>

#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/autopilot/autopilot_common.h"
#include "platform/vehicle/car.h"

namespace engine {

using namespace autopilot_detail;

namespace autopilot_detail {

VehicleInput GripInput(float pursuit, float lock, float targetSpeed, float v, float lineFactor, float maxSlip,
                       float beta, const AutopilotParams& params) {
  VehicleInput in;
  in.steer = Clamp(pursuit / lock, -1.f, 1.f);
  float err = targetSpeed - v;
  float gas = Clamp(0.3f + 0.35f * (targetSpeed * lineFactor - v), 0.f, 1.f);
  if (err < -1.f) {
    in.brake = Clamp(-(err + 1.f) * 0.25f, 0.f, 1.f);
    gas = 0;
  }
  if (maxSlip > params.wheelspinLimit) gas *= Clamp(1.f - (maxSlip - params.wheelspinLimit) * 4.f, 0.15f, 1.f);
  // The tail is stepping out: ease off before it becomes a spin.
  // (At walking pace a tight turn alone reads as a large angle.)
  float slide = std::fabs(beta) * Clamp((v - 4.f) / 6.f, 0.f, 1.f);
  gas *= Clamp(1.f - (slide - 0.06f) * 6.f, 0.f, 1.f);
  // ...but not to nothing: engine braking on the rear wheels tightens a slide.
  if (slide > 0.12f) gas = std::max(gas, 0.15f);
  // Braking on a sliding car only makes the slide worse.
  in.brake *= Clamp(1.f - (slide - 0.08f) * 5.f, 0.f, 1.f);
  in.gas = gas;
  return in;
}

}  // namespace autopilot_detail

namespace {

constexpr float kRpmPerRadS = 60.f / (2.f * kPi);

// Drive force the rear wheels get at `speed` in the gear the box would pick,
// over what the rear tyres can carry: above 1 the throttle alone breaks them loose.
float RearPowerRatio(const CarParams& p, float speed) {
  if (p.driveLayout == DriveLayout::FF || p.gearRatios.empty()) return 0;
  size_t g = 0;
  while (g + 1 < p.gearRatios.size() &&
         speed / p.wheelRadius * p.gearRatios[g] * p.finalDrive * kRpmPerRadS > p.shiftUpRPM)
    ++g;
  float rpm = std::max(speed / p.wheelRadius * p.gearRatios[g] * p.finalDrive * kRpmPerRadS, p.launchRPM);
  float force = EngineTorqueCurve(p, rpm) * p.gearRatios[g] * p.finalDrive * p.drivetrainEfficiency / p.wheelRadius;
  if (p.driveLayout == DriveLayout::_4WD) force *= 1.f - std::clamp(p.frontTorqueShare, 0.f, 1.f);
  float wheelbase = std::max(p.frontAxleZ - p.rearAxleZ, 0.5f);
  float rearShare = std::clamp((p.frontAxleZ - p.centerOfMass.z) / wheelbase, 0.2f, 0.8f);
  float rearGrip = p.grip * p.rearGrip * p.mass * kGravity * rearShare;
  return force / std::max(rearGrip, 1.f);
}

float Wrap(float d, float length) {
  // Most distances are within one lap already, where fmod would return them unchanged.
  if (!(std::fabs(d) < length)) d = std::fmod(d, length);
  return d < 0 ? d + length : d;
}

}  // namespace

DriftEntry ChooseDriftEntry(const CarParams& p, float curvature, float speed) {
  if (p.driveLayout == DriveLayout::FF) return DriftEntry::Handbrake;  // only the handbrake turns a front-driver's tail
  float power = RearPowerRatio(p, speed);
  if (power > 1.1f) return DriftEntry::PowerOver;
  // Hairpins need the rotation at once, whatever the engine.
  if (std::fabs(curvature) > 1.f / 22.f) return DriftEntry::Handbrake;
  if (power > 0.8f) return DriftEntry::PowerOver;
  return DriftEntry::WeightShift;
}

std::vector<DriftCorner> FindDriftCorners(const RacingLine& line, float minCurvature) {
  std::vector<DriftCorner> out;
  const auto& pts = line.points;
  const int n = static_cast<int>(pts.size());
  if (n < 4 || line.length <= 0) return out;
  // Start the scan on a straight so no corner is cut in two by the start line.
  int first = 0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(pts[i].curvature) < minCurvature) {
      first = i;
      break;
    }
  auto sAt = [&](int k) {  // unwrapped distance of the k-th point from `first`
    int i = (first + k) % n;
    float d = pts[i].distance;
    return d < pts[first].distance ? d + line.length : d;
  };
  DriftCorner cur;
  bool open = false;
  float lastIn = 0;
  for (int k = 0; k <= n; ++k) {
    int i = (first + k) % n;
    float c = pts[i].curvature, d = sAt(k);
    float step = k + 1 <= n ? std::max(sAt(std::min(k + 1, n - 1)) - d, 0.f) : 0.f;
    bool in = std::fabs(c) >= minCurvature && k < n;
    if (in && open && Sign(c) != cur.sign) {  // turns the other way at once: a new corner
      out.push_back(cur);
      open = false;
    }
    if (in && !open) {
      cur = DriftCorner{};
      cur.start = d;
      cur.sign = Sign(c);
      open = true;
    }
    if (in) {
      cur.end = d;
      cur.peak = std::max(cur.peak, std::fabs(c));
      cur.turn += std::fabs(c) * step;
      lastIn = d;
    } else if (open && (d - lastIn > 8.f || k == n)) {
      out.push_back(cur);
      open = false;
    }
  }
  // Same-way corners with a short straight between them are driven as one slide.
  std::vector<DriftCorner> merged;
  for (const DriftCorner& c : out) {
    if (!merged.empty() && merged.back().sign == c.sign && c.start - merged.back().end < 18.f) {
      DriftCorner& m = merged.back();
      m.end = c.end;
      m.peak = std::max(m.peak, c.peak);
      m.turn += c.turn;
    } else {
      merged.push_back(c);
    }
  }
  for (DriftCorner& c : merged) {
    c.turnIn = c.end;
    for (int k = 0; k < n; ++k) {
      float d = sAt(k);
      if (d >= c.start && d <= c.end && std::fabs(pts[(first + k) % n].curvature) >= 0.5f * c.peak) {
        c.turnIn = d;
        break;
      }
    }
  }
  const int count = static_cast<int>(merged.size());
  auto next = [&](int i) -> DriftCorner& { return merged[(i + 1) % count]; };
  // The next bend turns the other way right after this one, and tightens at once: the swing
  // out of this slide carries the car a second or so, and a run-up of shallow road before
  // the tight part would see the new slide die before it counts.
  auto swingsInto = [&](int i) {
    const DriftCorner& b = next(i);
    return count > 1 && b.sign != merged[i].sign && Wrap(b.start - merged[i].end, line.length) < 30.f &&
           b.turnIn - b.start < 30.f;
  };
  constexpr float kSlideTurn = 0.45f;  // rad a bend must turn to be slid on its own
  for (int i = 0; i < count; ++i) {
    merged[i].drifted = merged[i].turn > kSlideTurn;
    merged[i].linked = swingsInto(i) && next(i).turn > kSlideTurn;
  }
  // Two shallow bends that swing left and right with next to no straight between them are
  // one linked slide, though neither alone turns enough to be worth one: the swing out of the
  // first is what throws the car into the second. A shallow bend the other way just before a
  // big corner is the same swing begun a bend early, a flick into the corner. Not a shallow
  // bend after a big one: the slide would end in it, slow, with a straight ahead. (A lower
  // threshold for every bend does the same for the S-bends but slides those exits too.)
  constexpr float kSwingTurn = 0.15f;  // rad, the least a bend of a swing turns
  constexpr float kSwingPair = 0.6f;   // rad two shallow bends turn together to be slid
  for (int i = 0; i < count; ++i) {
    DriftCorner& a = merged[i];
    DriftCorner& b = next(i);
    if (a.drifted || a.turn < kSwingTurn || b.turn < kSwingTurn || b.sign == a.sign ||
        Wrap(b.start - a.end, line.length) >= 30.f)
      continue;
    if (b.drifted || a.turn + b.turn >= kSwingPair) {
      a.drifted = b.drifted = true;
      // (A big corner that opens with a long shallow run-up is slid from where it tightens.)
      a.linked = swingsInto(i);
    }
  }
  return merged;
}

int Autopilot::CornerAt(float s, float* ahead) const {
  int best = -1;
  float bestAhead = 1e9f;
  const float L = line_->length;
  for (size_t i = 0; i < corners_.size(); ++i) {
    const DriftCorner& c = corners_[i];
    float into = Wrap(s - c.start, L);
    if (into <= c.end - c.start) {
      *ahead = std::max(c.turnIn - c.start - into, 0.f);
      return static_cast<int>(i);
    }
    float d = Wrap(c.turnIn - s, L);
    if (d < bestAhead) {
      bestAhead = d;
      best = static_cast<int>(i);
    }
  }
  *ahead = bestAhead;
  return best;
}

void Autopilot::DriftDrive(const Car& car, float dt, VehicleInput& in) {
  const CarParams& cp = car.params;
  const RacingLine& line = *line_;
  const float s = s_, v = v_, beta = beta_, lock = lock_;
  const Quat inv = motion_.rotation.inverse();
  const Vec3 pos = motion_.position;
  auto aim = [&](float lookAhead) {
    Vec3 local = inv * (SteeringTarget(s, lookAhead) - pos);
    return std::atan2(local.x, local.z);
  };
  betaRate_ += (((beta - lastBeta_) / std::max(dt, 1e-4f)) - betaRate_) * 0.2f;
  const bool front = cp.driveLayout == DriveLayout::FF;
  float ahead = 0;
  const int c = CornerAt(s, &ahead);
  const DriftCorner* corner = c >= 0 ? &corners_[c] : nullptr;
  const bool inCorner = corner && Wrap(s - corner->start, line.length) <= corner->end - corner->start;

  phaseTime_ += dt;
  auto enter = [&](Phase p) {
    phase_ = p;
    phaseTime_ = 0;
  };
  auto startSlide = [&](int index, float speed) {
    corner_ = index;
    cornerSign_ = corners_[index].sign;
    entry_ = ChooseDriftEntry(cp, corners_[index].peak, speed);
    enter(Phase::Entry);
  };
  const float into = -beta * cornerSign_;  // slide angle in the corner's sense
  const float intoRate = -betaRate_ * cornerSign_;
  // Room to the road edge on the outside of the slide, m, in half a second
  // at the present sideways speed, less the tail swinging out; and the same
  // on the inside, where an over-rotated slide carries the nose.
  float outsideRoom = 1e9f, insideRoom = 1e9f;
  {
    const RacingLinePoint& np = line.points[nearest_];
    if (np.halfWidth > 0 && cornerSign_ != 0) {
      float fromCentre = np.offset + lateral_;  // m right of the centre line
      float room = np.halfWidth + cornerSign_ * fromCentre;  // the outside of a right turn is the left
      Vec3 right = Vec3::Cross(Vec3::up(), np.tangent);
      float outward = -cornerSign_ * Vec3::Dot(motion_.velocity, right);
      float tail = 1.f + 2.f * std::sin(Clamp(into, 0.f, 1.2f));
      outsideRoom = room - std::max(outward, 0.f) * 0.5f - tail;
      insideRoom = 2.f * np.halfWidth - room - std::max(-outward, 0.f) * 0.5f - 1.5f;
    }
  }
  // Steering of a turn-in: towards the line, plus `extra` of the lock into the corner.
  auto turnIn = [&](float extra) { return Clamp(pursuit_ / lock + cornerSign_ * extra, -1.f, 1.f); };

  // Driving on grip towards the road edge faster than the steering can turn
  // away from it: brake, which both slows the car and loads the front tyres.
  if (phase_ == Phase::Grip || phase_ == Phase::Approach) {
    const RacingLinePoint& np = line.points[nearest_];
    if (np.halfWidth > 0 && std::fabs(beta) < 0.15f && v > 6.f) {  // (at a standstill the brake reverses)
      Vec3 right = Vec3::Cross(Vec3::up(), np.tangent);
      float sideways = Vec3::Dot(motion_.velocity, right);
      float ahead = np.offset + lateral_ + sideways * 0.6f;  // m right of the centre in 0.6 s
      float over = std::fabs(ahead) - (np.halfWidth - 0.9f);
      if (over > 0.f && sideways * ahead > 0.f) {
        in.gas = 0;
        in.brake = std::max(in.brake, Clamp(over * 0.4f, 0.f, 0.7f));
      }
    }
  }

  switch (phase_) {
    case Phase::Grip:
    case Phase::Approach: {
      // Turn in a moment before the corner: the slide takes that long to build,
      // and longer on a car whose engine barely breaks the rear loose (or a
      // front-driver's handbrake entry), which starts late and short otherwise.
      // Not a rear-engined car: its tail swings at once, and early it spins.
      const bool slowToRotate =
          front || (cp.driveLayout != DriveLayout::RR && RearPowerRatio(cp, v) < 1.5f);
      // A four-wheel-driver's front wheels pull it straight again: longer still.
      const float leadTime = !slowToRotate ? 0.3f : cp.driveLayout == DriveLayout::_4WD ? 0.55f : 0.45f;
      float lead = std::max(v * leadTime, 3.f);
      // A corner whose slide ended early is slid again once the car has
      // settled, if enough of it is left.
      bool again = true;
      if (inCorner && c == corner_) {
        float left = Wrap(corner->end - s, line.length);
        again = progress_ - exitedAt_ > std::max(v * 0.8f, 8.f) && left > std::max(v * 1.2f, 12.f) &&
                left < corner->end - corner->start + 1.f;
      }
      // Braking is done in a straight line before the slide, not in it.
      bool slowEnough = corner && v <= targetSpeed_ * 1.12f + 0.5f && v <= corner->slideSpeed * 1.5f + 1.f;
      // Only from a settled car near the line: a slide begun out wide ends off the road.
      bool settled = std::fabs(lateral_) < 3.f && std::fabs(beta) < 0.25f;
      if (corner && corner->drifted && ahead <= lead && v > params.driftMinSpeed && again && slowEnough && settled) {
        startSlide(c, v);
      } else {
        phase_ = Phase::Approach;
        if (!inCorner && ahead > lead) corner_ = -1;  // a corner left in grip may be slid next lap
      }
      break;
    }
    case Phase::Entry: {
      float t = phaseTime_;
      switch (entry_) {
        case DriftEntry::Handbrake:
          // A short pull: held longer, the tail keeps coming round after it is let go.
          in.steer = turnIn(0.6f);
          in.handbrake = t < 0.25f || (t > 0.5f && into < 0.1f) ? 1.f : 0.f;
          in.brake = 0;
          in.gas = front ? 0.f : 0.35f;
          break;
        case DriftEntry::WeightShift:
          // A flick away on the brakes, then hard in with the throttle shut:
          // the load comes off the rear and the tail follows the swing.
          if (t < 0.2f) {
            in.steer = -cornerSign_ * 0.6f;
            in.gas = 0;
            in.brake = 0.4f;
          } else {
            in.steer = turnIn(0.7f);
            in.brake = 0;
            in.gas = t < 0.4f ? 0.f : 0.8f;
            if (t > 0.35f && t < 0.6f && into < 0.15f) in.handbrake = 1;  // the swing was not enough
          }
          break;
        case DriftEntry::PowerOver:
          // A stab of throttle, not a launch: a strong car would gain speed it cannot slide with.
          in.steer = turnIn(0.5f);
          in.gas = v > targetSpeed_ ? 0.3f : 1.f;
          in.brake = 0;
          if (t > 0.35f && t < 0.6f && into < 0.15f) in.handbrake = 1;
          break;
      }
      // Too fast still: trail the brakes in, which also lightens the rear.
      if (v > targetSpeed_ * 1.1f && !front && entry_ != DriftEntry::WeightShift) {
        in.gas = 0;
        in.brake = Clamp((v / std::max(targetSpeed_, 1.f) - 1.1f) * 3.f, 0.f, 0.6f);
      }
      // Catch it as it starts to come round: the front wheels take a moment
      // to swing from turned in to countersteer. A mid-engined car is caught a
      // little later: its tail comes round fast, but caught early it settles
      // short of the angle that scores and takes a second to build it.
      float catchAt = cp.driveLayout == DriveLayout::MR ? 0.24f : 0.2f;  // rad
      if (into > catchAt || into + 0.3f * intoRate > catchAt + 0.3f || t > 0.8f) enter(Phase::Hold);
      // About to run out of road: back to grip, which turns tighter.
      if (outsideRoom < 0.f && into < 0.2f) {
        exitedAt_ = progress_;
        enter(Phase::Exit);
      }
      break;
    }
    case Phase::Hold: {
      // Front wheels point where the car should go; the throttle sets the
      // angle. Act on where the angle is heading, not where it is: the car's
      // yaw carries on for a moment after the throttle changes.
      float target = params.driftAngleTarget;
      // A mid-engined car's tail swings fast and snaps: it holds no more angle than its front
      // wheels can still point down the road at with lock to spare, or the slide it cannot
      // catch ends in the wall on the outside.
      if (cp.driveLayout == DriveLayout::MR) target = std::min(target, cp.maxSteerAngleDeg * kDeg2Rad - 0.15f);
      // Running out of road on the outside: less angle and less throttle, so
      // the front tyres can pull the car round.
      float squeeze = Clamp(-outsideRoom / 1.5f, 0.f, 1.f);
      // Running wide of the line on a wide road is the same fault seen early:
      // the slide is not turning the car as fast as the corner does.
      // (Not for a front-driver: it holds its slide on the handbrake, and
      // easing the throttle that pulls its nose round only runs it wider.)
      const float wide = -cornerSign_ * lateral_;
      if (!front) squeeze = std::max(squeeze, Clamp((wide - 3.f) / 4.f, 0.f, 1.f));
      target *= 1.f - 0.5f * squeeze;
      // Too fast for the corner: more angle scrubs the speed off.
      float fast = Clamp((v / std::max(targetSpeed_, 1.f) - 1.1f) * 2.f, 0.f, 1.f);
      target = std::min(target + 0.2f * fast * (1.f - squeeze), 0.9f);
      const DriftCorner& cur = corners_[corner_];
      const float length = cur.end - cur.start;
      float leftInCorner = Wrap(cur.end - s, line.length);
      if (leftInCorner > length + 1.f) {
        float before = Wrap(cur.start - s, line.length);
        // Slid in before the corner begins, or already past its end.
        leftInCorner = before < std::max(v * 2.f, 20.f) ? length + before : 0.f;
      }
      float predicted = into + 0.35f * intoRate;
      float theta = aim(Clamp(v * 0.7f, 8.f, 25.f));
      float delta = theta - cornerSign_ * 0.45f * (predicted - target);
      in.steer = Clamp(delta / lock, -1.f, 1.f);
      // Countersteer at full lock with the angle still past the target, or
      // the nose running at the inside edge: the front tyres have nothing left
      // to hold the rotation with, so only a lift brings the rear back.
      const float counter = -cornerSign_ * delta / lock;
      const bool noLockLeft = counter > 0.9f && predicted > target && intoRate > 0.f;
      const bool insideNear = insideRoom < 0.f && into > 0.3f;
      float e = target - predicted;
      float base = front ? 0.25f : (cp.driveLayout == DriveLayout::_4WD ? 0.7f : 0.55f);
      float gas = base + 1.8f * e;
      if (v > targetSpeed_ * 1.35f) gas *= 0.6f;
      gas *= 1.f - 0.6f * squeeze;
      // Keep the engine pulling through the slide (a car that slows in a
      // slide loses it), except when the tail is coming round too far.
      // Keep the engine pulling through the slide (a car that slows in a
      // slide loses it), except when the tail is coming round too far...
      float floor = (1.f - squeeze) * Clamp(1.f - (predicted - target - 0.1f) * 4.f, 0.f, 1.f);
      // ...and not past the corner's speed, or the slide runs wide.
      floor *= Clamp((targetSpeed_ * 1.1f - v) / std::max(0.1f * targetSpeed_, 0.5f), 0.f, 1.f);
      if (noLockLeft || insideNear) floor = 0;
      gas = std::max(gas, floor);
      if (noLockLeft) gas = std::min(gas, 0.3f);
      if (insideNear) gas = std::min(gas, Clamp(0.5f + insideRoom * 0.2f, 0.15f, 0.5f));
      // Coming round past what countersteer can hold: a steady part throttle
      // (neither the shove of full power nor the engine braking of none)
      // until the angle is back near the target.
      if (into > target + 0.35f) spinning_ = true;
      if (into < target + 0.05f) spinning_ = false;
      if (spinning_ && !front) gas = 0.3f;
      const bool fullGas = gas >= 1.f;
      // A strong engine turns the same pedal into more rear slip: hold the slide
      // with the share of its power a modest car would use all of.
      if (!front) gas *= Clamp(1.25f / std::max(RearPowerRatio(cp, motion_.speed), 0.01f), 0.4f, 1.f);
      in.gas = Clamp(gas, 0.f, 1.f);
      in.brake = 0;
      // The engine cannot keep the rear turning (or drives the front): the
      // handbrake keeps the tail out instead.
      // Pushing wide on the front tyres towards the edge: brake, the only way to turn tighter.
      if (squeeze > 0.3f && into < 0.35f) {
        in.gas = 0;
        in.brake = Clamp(squeeze, 0.f, 1.f);
      }
      // A mid-engined car holds little more angle than scores best, and its slide fades fast where
      // the corner opens: the handbrake comes in as soon as the angle heads below the target, and
      // firmly, or the slide has died before it bites.
      const bool mid = cp.driveLayout == DriveLayout::MR;
      const float pullFrom = mid ? 0.f : 0.1f;  // rad short of the target
      const float pullGain = mid ? 25.f : 5.f;  // handbrake per rad further short
      if (e > pullFrom && into > 0.15f && (fullGas || front) && motion_.speed > params.driftMinSpeed * 1.3f &&
          squeeze < 0.3f && !spinning_)
        in.handbrake = Clamp((e - pullFrom) * pullGain, 0.f, 1.f);
      // The slide has died: straighten up, and slide again if the corner goes on.
      lostTime_ = into < 0.15f ? lostTime_ + dt : 0.f;
      bool over = leftInCorner <= std::max(v * 0.25f, 2.f);
      if (over && cur.linked && into < 0.9f) {  // (a slide still coming round is caught first)
        // Swing straight into the next slide the other way.
        int next = (corner_ + 1) % static_cast<int>(corners_.size());
        startSlide(next, v);
        entry_ = DriftEntry::WeightShift;
        phaseTime_ = 0.18f;  // the slide being left is the swing away
        break;
      }
      // (Speed over the ground: at a big angle little of it is along the car.)
      if (over || motion_.speed < params.driftMinSpeed * 0.8f || into < -0.2f || into > 1.35f || lostTime_ > 0.35f) {
        exitedAt_ = progress_;
        enter(Phase::Exit);
      }
      break;
    }
    case Phase::Exit:
      // Back to the line; the pursuit already countersteers what slide is left.
      in.steer = Clamp(pursuit_ / lock, -1.f, 1.f);
      in.gas = 0.35f;
      in.brake = 0;
      if (std::fabs(beta) < 0.12f || phaseTime_ > 1.5f) enter(Phase::Grip);
      break;
    case Phase::Recover:
      break;
  }
}

}  // namespace engine
