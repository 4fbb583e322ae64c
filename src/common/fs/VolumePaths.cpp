/*
 * Volume paths such as ":label:/rest" are split into a label and a rest, with "::" standing for a
 * colon in the label. ResolveVolumePath looks up the label's mount point, joins the rest to it,
 * and asks through Prompt for the medium until it is found or the prompt refuses.
 */
#include "common/fs/VolumePaths.h"

#include "common/base/SafeFormat.h"
#include "common/base/Translate.h"

bool ParseVolumePath(const std::string& Path, std::string& Label, std::string& Rest) {
  Label.clear();
  Rest.clear();
  if (Path.empty() || Path[0] != ':') return false;
  size_t p = 1;
  while (p < Path.size()) {
    if (Path[p] == ':') {
      if (p + 1 < Path.size() && Path[p + 1] == ':') {
        Label += ':';
        p += 2;
        continue;
      }
      Rest = Path.substr(p + 1);
      // Example: ":Back::up:/dir/f" gives the label "Back:up" and the rest "dir/f"; with no
      // closing colon the whole remainder is the label and the rest is empty.
      if (!Rest.empty() && Rest[0] == '/') Rest.erase(0, 1);
      return true;
    }
    Label += Path[p++];
  }
  return true;
}

int ResolveVolumePath(std::string& Path, std::string& Label, const TVolumePrompt& Prompt) {
  if (Path.empty()) return vrNotFound;
  std::string label, rest;
  if (!ParseVolumePath(Path, label, rest)) return vrNoLabel;
  const auto& lookup = VolumeServices().MountPointOfLabel;
  for (;;) {
    std::string mount = lookup ? lookup(label) : std::string();
    if (!mount.empty()) {
      if (!rest.empty() && mount.back() != '/') mount += '/';
      Path = mount + rest;
      Label = label;
      return vrResolved;
    }
    // Without a lookup function or a prompt, the loop ends with vrNotFound.
    if (!Prompt) return vrNotFound;
    const std::string message =
        SafeFormat(TrUnits("Volume %s not found!\nPlease insert medium!"), {"\"" + label + "\""});
    if (!Prompt(message)) return vrNotFound;
  }
}
