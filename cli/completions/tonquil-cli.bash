# bash completion for tonquil-cli

_tonquil_cli() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  # bash splits "--option=value" at the "=": complete the value as if it followed the option.
  local afterEquals=0
  if [[ $cur == = ]]; then
    cur= afterEquals=1
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD-2]} afterEquals=1
  fi
  local pictures='!*.@(bmp|xpm|png|pbm|pgm|ppm|ico|icns|cur|jpg|jpeg|jpe|jfif|BMP|XPM|PNG|PBM|PGM|PPM|ICO|ICNS|CUR|JPG|JPEG|JPE|JFIF)'

  if [[ ${COMP_WORDS[1]} == table ]]; then
    if ((COMP_CWORD == 2)); then
      COMPREPLY=($(compgen -W 'check make' -- "$cur"))
      return
    fi
    case $prev in
      --font)
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        COMPREPLY+=($(fc-list :spacing=mono family 2>/dev/null | cut -d, -f1 | sort -u |
          compgen -W '$(cat)' -- "$cur"))
        return ;;
      --output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
      --levels | --characters) return ;;
    esac
    if [[ $cur == -* ]]; then
      if [[ ${COMP_WORDS[2]} == make ]]; then
        COMPREPLY=($(compgen -W '--font --levels --characters --output' -- "$cur"))
      else
        COMPREPLY=($(compgen -W '--font' -- "$cur"))
      fi
    elif [[ ${COMP_WORDS[2]} == check ]]; then
      COMPREPLY=($(compgen -f -X '!*.txt' -- "$cur") $(compgen -d -- "$cur"))
    fi
    return
  fi

  if ((afterEquals)) && [[ $prev == --dither ]]; then
    COMPREPLY=($(compgen -W 'floyd-steinberg ordered' -- "$cur"))
    return
  fi
  case $prev in
    --table | --output) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --output-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --format)
      COMPREPLY=($(compgen -W 'bmp xpm png pbm pgm ppm ico icns cur jpg jpeg jpe jfif' -- "$cur"))
      return ;;
    --width | --height | --jobs | --gamma | --contrast | --brightness) return ;;
  esac
  if [[ $cur == --dither=* ]]; then
    COMPREPLY=($(compgen -W '--dither=floyd-steinberg --dither=ordered' -- "$cur"))
  elif [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--table --output --width --height --format --normalize --gamma
      --contrast --brightness --invert --dither --dither=floyd-steinberg --dither=ordered
      --output-dir --jobs --full-size --line-end --strict --help --version' -- "$cur"))
  else
    COMPREPLY=($(compgen -f -X "$pictures" -- "$cur") $(compgen -d -- "$cur"))
    ((COMP_CWORD == 1)) && COMPREPLY+=($(compgen -W 'table' -- "$cur"))
  fi
}
shopt -s extglob
complete -o filenames -F _tonquil_cli tonquil-cli
