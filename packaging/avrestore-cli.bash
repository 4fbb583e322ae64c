# bash completion for avrestore-cli
_avrestore_cli() {
  local cur prev
  _init_completion -s || return
  case $prev in
    --overwrite) mapfile -t COMPREPLY < <(compgen -W 'always never older' -- "$cur"); return ;;
    --security-copies) mapfile -t COMPREPLY < <(compgen -W 'ignore exclude include' -- "$cur"); return ;;
    --password-file | --log) _filedir; return ;;
    --select | --schedule | --dir-mask | --drive-id | --include | --exclude | --suffix | \
      --copies-date | --tolerance) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--select --schedule --dir-mask --drive-id
      --per-directory --no-subdirs --empty-dirs --include --exclude --regex
      --security-copies --suffix --copies-date --overwrite --tolerance --ignore-dst
      --keep-readonly --gz --zip --reset-archive-bit --creation-time --password-file
      --preview --log --quiet --yes --help --version' -- "$cur")
    return
  fi
  # SOURCE may be a zip archive as well as a folder; TARGET is a folder.
  _filedir
} && complete -F _avrestore_cli avrestore-cli
