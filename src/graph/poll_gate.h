#pragma once
// Whether the graph's next repeated press of Küldés goes out, or why the
// repetition ends instead. It learns what the console saw from events (each
// answer as a Reading) and from the console's state at the press, never
// from the texts the window shows, so rewording a text cannot keep a
// refused command repeating.
namespace zmt {

struct Reading;

enum class PollVerdict {
  Press,
  ServiceEnded,  // service mode was on at the last press and is over now
  Refused,       // the last answer since the last press was "*"
  LinkLost,      // the link ended by itself
};

class PollGate {
 public:
  // A new round: what an earlier round's presses saw no longer holds.
  void Restart();
  void OnReading(const Reading& reading);
  // Before each repeated press. linkLost: the link ended by itself (the
  // port is closed while its box is still ticked).
  PollVerdict BeforePress(bool serviceActive, bool linkLost);

 private:
  bool serviceAtLastPress_ = false;
  bool refused_ = false;  // the last answer since the last press
};

}  // namespace zmt
