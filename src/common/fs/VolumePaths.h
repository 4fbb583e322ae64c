#pragma once
// Destinations that name a file system by its volume label instead of its
// mount point: ":Backup disk:/Data" stands for the folder "Data" on the
// mounted file system labelled "Backup disk" ("::" is one ':' in the label).
#include <functional>
#include <string>

// Splits a volume path into label and the rest after the label's closing
// ':' (one leading '/' of the rest is dropped). False when Path does not
// start with ':'. A missing closing ':' makes the whole remainder the label.
bool ParseVolumePath(const std::string& Path, std::string& Label, std::string& Rest);

// Asked when the labelled file system is not mounted, with the message
// "Volume "<label>" not found! Please insert medium!"; true means retry,
// false cancel.
using TVolumePrompt = std::function<bool(const std::string& Message)>;

enum TVolumeResolve { vrNoLabel = 0, vrResolved = 1, vrNotFound = 2 };

// vrNotFound for an empty Path; vrNoLabel when Path does not start with ':'
// (Path unchanged); vrResolved when the label is mounted: Path becomes
// <mount point>/<rest> and Label the label; otherwise (or when the prompt
// cancels) vrNotFound with Path unchanged.
int ResolveVolumePath(std::string& Path, std::string& Label, const TVolumePrompt& Prompt = {});

// The file-system queries behind volume paths and the %drive% / %volume%
// placeholders. They default to the platform layer; tests replace them.
struct TVolumeServices {
  std::function<std::string(const std::string& label)> MountPointOfLabel;  // "" when not mounted
  std::function<std::string(const std::string& path)> VolumeLabelOfPath;  // "" when unknown
  std::function<bool(const std::string& path)> IsLocalOrRemovablePath;
  std::function<std::string(const std::string& path)> MountPointOfPath;   // "" when unknown
};
TVolumeServices& VolumeServices();

// Replaces the volume services for its lifetime.
class TScopedVolumeServices {
public:
  explicit TScopedVolumeServices(TVolumeServices services) : FSaved(VolumeServices()) {
    VolumeServices() = std::move(services);
  }
  ~TScopedVolumeServices() { VolumeServices() = std::move(FSaved); }
  TScopedVolumeServices(const TScopedVolumeServices&) = delete;
  TScopedVolumeServices& operator=(const TScopedVolumeServices&) = delete;

private:
  TVolumeServices FSaved;
};
