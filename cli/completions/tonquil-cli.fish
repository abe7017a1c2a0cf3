# fish completion for tonquil-cli

# True after "tonquil-cli table".
function __tonquil_cli_table
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test $words[2] = table
end

# True after "tonquil-cli table check" or "tonquil-cli table make", as named.
function __tonquil_cli_table_is
    set -l words (commandline -opc)
    test (count $words) -ge 3; and test $words[2] = table; and contains -- $words[3] $argv
end

# True when the word before the one being completed is $argv[1].
function __tonquil_cli_after
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test $words[-1] = $argv[1]
end

# fish's own file completion of the word so far, kept to folders and names matching $argv[1].
function __tonquil_cli_files
    set -l token (commandline -ct)
    complete -C"__fish_command_without_completions $token" |
        string match -r -i -- '^[^\t]*(?:\.(?:'$argv[1]')|/)(?:\t.*)?$'
end

# Pictures by extension, any case, as the program reads them (an option is no picture).
function __tonquil_cli_pictures
    string match -q -- '-*' (commandline -ct); and return
    __tonquil_cli_files 'bmp|xpm|png|pbm|pgm|ppm|ico|icns|cur|jpg|jpeg|jpe|jfif'
end

# table make and --to png draw a monospace font: its fontconfig families and font files.
function __tonquil_cli_fonts
    fc-list :spacing=mono:scalable=true family 2>/dev/null | string split , | sort -u |
        string replace -r '$' '\tfont family'
    __tonquil_cli_files 'ttf|otf|ttc|otc|pfa|pfb'
end

set -l convert 'not __tonquil_cli_table'
complete -c tonquil-cli -n $convert -s h -l help -d 'show the help and exit'
complete -c tonquil-cli -n $convert -s V -l version -d 'show the version and exit'
complete -c tonquil-cli -n $convert -l table -r -F -d 'gray-level table'
complete -c tonquil-cli -n $convert -l output -r -F -d 'where the text art goes'
complete -c tonquil-cli -n $convert -l width -x -d 'scaled width in pixels'
complete -c tonquil-cli -n $convert -l height -x -d 'scaled height in pixels'
complete -c tonquil-cli -n $convert -l full-size -d 'one code per pixel on a terminal too'
complete -c tonquil-cli -n $convert -l format -x -a 'bmp xpm png pbm pgm ppm ico icns cur jpg jpeg jpe jfif' -d 'format of standard input'
complete -c tonquil-cli -n $convert -l normalize -d "stretch the picture's grays over 0 to 255"
complete -c tonquil-cli -n $convert -l gamma -x -d 'gamma, 0.1 to 10'
complete -c tonquil-cli -n $convert -l contrast -x -d 'contrast factor, 0 to 10'
complete -c tonquil-cli -n $convert -l brightness -x -d 'added to each gray, -255 to 255'
complete -c tonquil-cli -n $convert -l invert -d 'light for dark'
complete -c tonquil-cli -n $convert -l dither -a 'floyd-steinberg ordered' -d "dither over the table's levels"
complete -c tonquil-cli -n $convert -l output-dir -x -a '(__fish_complete_directories)' -d 'write each picture to DIR/NAME.txt'
complete -c tonquil-cli -n $convert -l jobs -x -d 'pictures converted at a time'
complete -c tonquil-cli -n $convert -l strict -d 'fail on a damaged picture'
complete -c tonquil-cli -n $convert -l line-end -x -a 'lf\t"LF, as on Unix" crlf\t"CR LF, the default"' -d 'line ends of the text art'
complete -c tonquil-cli -n $convert -l to -x -a 'text\t"plain text, the default" ansi\t"coloured for a terminal" html\t"a web page" png\t"drawn in --font"' -d 'what the text art is written as'
complete -c tonquil-cli -n $convert -l font -x -a '(__tonquil_cli_fonts)' -d 'monospace font png draws in and html names'
complete -c tonquil-cli -n $convert -l font-size -x -d 'font size in pixels for png and html'
complete -c tonquil-cli -n $convert -l color -d "each code in its pixel's colour"
# The method may also follow "--dither" as the next word.
complete -c tonquil-cli -n "$convert; and __tonquil_cli_after --dither" -f -a 'floyd-steinberg ordered' -d 'dither method'
# Pictures rather than any file; "table" only as the first word.
complete -c tonquil-cli -n $convert -f -a '(__tonquil_cli_pictures)'
complete -c tonquil-cli -n __fish_is_first_arg -f -a table -d 'check or make a gray-level table'

complete -c tonquil-cli -n '__tonquil_cli_table; and __fish_is_nth_token 2' -f -a check -d 'report what a conversion makes of a table'
complete -c tonquil-cli -n '__tonquil_cli_table; and __fish_is_nth_token 2' -f -a make -d 'measure codes in a font and write a table'
complete -c tonquil-cli -n '__tonquil_cli_table_is check make' -l font -x -a '(__tonquil_cli_fonts)' -d 'monospace font, a file or a fontconfig name'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l font-size -x -d 'pixels to the em the codes are measured at'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l levels -x -d 'number of levels, 1 to 256'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l characters -x -d 'characters the codes are made of'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l output -r -F -d 'where the table goes'
# "table make" takes no file; "table check" one table, any file.
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -f
