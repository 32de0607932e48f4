/*
 * Maps a command's verdict to the exit code class, larger being worse, so a run can keep the
 * maximum over its records.
 */
#include "record/record.h"

namespace zmt {

int ExitClass(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok:
    case Verdict::Interrupted:
      return 0;
    case Verdict::Failed:
    case Verdict::Refused:
      return 1;
    case Verdict::NoAnswer:
    case Verdict::LeftService:
    case Verdict::LinkLost:
    case Verdict::Uncertain:
      return 2;
    case Verdict::LinkFailed:
      return 3;
  }
  return 3;
}

}  // namespace zmt
