# bash completion for twinnow-scan
_twinnow_scan() {
  local cur prev words cword
  _init_completion -n = || return

  case $prev in
    -l | --list | --log | --cache)
      _filedir
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W 'lines fdupes json csv' -- "$cur"))
      return
      ;;
    --sort)
      COMPREPLY=($(compgen -W 'run size count path' -- "$cur"))
      return
      ;;
    --quoting)
      COMPREPLY=($(compgen -W 'literal shell' -- "$cur"))
      return
      ;;
    -a | --act)
      COMPREPLY=($(compgen -W 'delete trash hardlink reflink symlink' -- "$cur"))
      return
      ;;
    -j | --threads)
      COMPREPLY=($(compgen -W "1 2 4 8 $(nproc 2>/dev/null)" -- "$cur"))
      return
      ;;
    --min-size | --max-size)
      COMPREPLY=($(compgen -W '1 1K 1M 1G' -- "$cur"))
      return
      ;;
    --max-depth)
      COMPREPLY=($(compgen -W '0 1 2 3' -- "$cur"))
      return
      ;;
    -e | --exclude | -i | --include | -h | --help | -V | --version)
      return
      ;;
  esac

  case $cur in
    --format=*)
      COMPREPLY=($(compgen -W 'lines fdupes json csv' -- "${cur#*=}"))
      return
      ;;
    --sort=*)
      COMPREPLY=($(compgen -W 'run size count path' -- "${cur#*=}"))
      return
      ;;
    --quoting=*)
      COMPREPLY=($(compgen -W 'literal shell' -- "${cur#*=}"))
      return
      ;;
    --act=*)
      COMPREPLY=($(compgen -W 'delete trash hardlink reflink symlink' -- "${cur#*=}"))
      return
      ;;
    --folders=*)
      COMPREPLY=($(compgen -W 'layout content' -- "${cur#*=}"))
      return
      ;;
    --threads=*)
      COMPREPLY=($(compgen -W "1 2 4 8 $(nproc 2>/dev/null)" -- "${cur#*=}"))
      return
      ;;
    --min-size=* | --max-size=*)
      COMPREPLY=($(compgen -W '1 1K 1M 1G' -- "${cur#*=}"))
      return
      ;;
    --max-depth=*)
      COMPREPLY=($(compgen -W '0 1 2 3' -- "${cur#*=}"))
      return
      ;;
    --list=* | --log=* | --cache=*)
      cur=${cur#*=}
      _filedir
      return
      ;;
  esac

  # After "--" every word is an entry: a folder or a pattern.
  local i
  for ((i = 1; i < cword; i++)); do
    if [[ ${words[i]} == -- ]]; then
      _filedir -d
      return
    fi
  done

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-e --exclude -i --include -f --fast --no-zero -l --list --log
      -q --quiet -j --threads= -0 --null --format= -a --act= -n --dry-run --act-zero
      --omit-hardlinks --folders --folders= --no-cache --cache= --cache-stats --sort= --quoting=
      -m --summary
      --absolute --min-size= --max-size= --max-depth= -x --one-file-system -r --recurse
      -h --help -V --version --' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir -d
}
complete -F _twinnow_scan twinnow-scan
