# shellcheck shell=bash disable=SC2207
# bash completion for tonquil-cli, loaded by bash-completion

# The text a word typed so far stands for: its quotes and backslashes taken away, nothing expanded.
_tonquil_cli_dequote() {
  local word=$1 quote='' char i
  REPLY=''
  for ((i = 0; i < ${#word}; i++)); do
    char=${word:i:1}
    if [[ $quote == "'" ]]; then
      [[ $char == "'" ]] && quote='' || REPLY+=$char
    elif [[ $char == \\ ]]; then
      # Inside double quotes a backslash only escapes what is special there.
      [[ $quote && ${word:i+1:1} != [\"\$\`\\] ]] && REPLY+=$char
      REPLY+=${word:i+1:1}
      ((i++))
    elif [[ $char == '"' ]]; then
      [[ $quote ]] && quote='' || quote='"'
    elif [[ $char == "'" && -z $quote ]]; then
      quote="'"
    else
      REPLY+=$char
    fi
  done
}

# table make and --to png draw a monospace font: its fontconfig families and font files.
_tonquil_cli_fonts() {
  _filedir '[tT][tT][fF]|[oO][tT][fF]|[tT][tT][cC]|[oO][tT][cC]|[pP][fF][aA]|[pP][fF][bB]'
  local REPLY family IFS=$'\n'
  _tonquil_cli_dequote "$cur"
  for family in $(fc-list :spacing=mono:scalable=true family 2>/dev/null | tr , '\n' | sort -u); do
    [[ $family == "$REPLY"* ]] && COMPREPLY+=("$family")
  done
  # Quoted as file names are, so that a family with spaces stays one word.
  ((${#COMPREPLY[@]})) && compopt -o filenames
}

_tonquil_cli_table() {
  if ((cword == 2)); then
    COMPREPLY=($(compgen -W 'check make' -- "$cur"))
    return
  fi
  case $prev in
    --font) _tonquil_cli_fonts; return ;;
    --output) _filedir; return ;;
    --levels | --characters | --font-size) return ;;
  esac
  [[ $split == true ]] && return
  if [[ $cur == -* ]]; then
    local options=--font
    [[ ${words[2]} == make ]] && options='--font --font-size --levels --characters --output'
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ ${words[2]} == check ]]; then
    _filedir
  fi
}

_tonquil_cli() {
  local cur prev words cword split
  _init_completion -s || return

  if [[ ${words[1]} == table ]] && ((cword > 1)); then
    _tonquil_cli_table
    return
  fi

  case $prev in
    --table | --output) _filedir; return ;;
    --output-dir) _filedir -d; return ;;
    --format)
      COMPREPLY=($(compgen -W 'bmp xpm png pbm pgm ppm ico icns cur jpg jpeg jpe jfif' -- "$cur"))
      return ;;
    --line-end) COMPREPLY=($(compgen -W 'lf crlf' -- "$cur")); return ;;
    --to) COMPREPLY=($(compgen -W 'text ansi html png' -- "$cur")); return ;;
    --font) _tonquil_cli_fonts; return ;;
    --font-size) return ;;
    --width | --height | --jobs | --gamma | --contrast | --brightness) return ;;
    --dither)
      # "--dither=" takes a method; after "--dither " a method or a picture may follow.
      COMPREPLY=($(compgen -W 'floyd-steinberg ordered' -- "$cur"))
      [[ $split == true ]] && return ;;
  esac
  [[ $split == true ]] && return

  local i optionsEnded=false
  for ((i = 1; i < cword; i++)); do
    [[ ${words[i]} == -- ]] && optionsEnded=true
  done
  if [[ $cur == -* && $optionsEnded == false ]]; then
    COMPREPLY=($(compgen -W '--table --output --width --height --full-size --format --normalize
      --gamma --contrast --brightness --invert --dither --output-dir --jobs --strict --line-end
      --to --font --font-size --color --help --version -h -V' -- "$cur"))
    return
  fi
  # Pictures by extension, any case, as the program reads them; and folders to reach them.
  _filedir '[bB][mM][pP]|[xX][pP][mM]|[pP][nN][gG]|[pP][bB][mM]|[pP][gG][mM]|[pP][pP][mM]|[iI][cC][oO]|[iI][cC][nN][sS]|[cC][uU][rR]|[jJ][pP][gG]|[jJ][pP][eE][gG]|[jJ][pP][eE]|[jJ][fF][iI][fF]'
  if ((cword == 1)); then
    COMPREPLY+=($(compgen -W table -- "$cur"))
  fi
}
complete -F _tonquil_cli tonquil-cli
