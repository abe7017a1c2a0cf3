# fish completion for tonquil-cli

function __tonquil_cli_table
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test $words[2] = table
end

function __tonquil_cli_table_is
    set -l words (commandline -opc)
    test (count $words) -ge 3; and test $words[2] = table; and test $words[3] = $argv[1]
end

complete -c tonquil-cli -n 'not __tonquil_cli_table' -l table -r -F -d 'gray-level table'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l output -r -F -d 'where the text art goes'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l width -x -d 'scaled width in pixels'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l height -x -d 'scaled height in pixels'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l format -x -a 'bmp xpm png pbm pgm ppm ico icns cur jpg jpeg jpe jfif' -d 'format of standard input'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l normalize -d "stretch the picture's grays to 0-255"
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l gamma -x -d 'gamma, 0.1 to 10'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l contrast -x -d 'contrast factor, 0 to 10'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l brightness -x -d 'added to each gray, -255 to 255'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l invert -d 'light for dark'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l dither -a 'floyd-steinberg ordered' -d "dither over the table's levels"
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l output-dir -x -a '(__fish_complete_directories)' -d 'write each picture to DIR/NAME.txt'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l jobs -x -d 'pictures converted at a time'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l full-size -d 'one code per pixel on a terminal too'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l line-end -x -a 'lf crlf' -d 'what ends each line'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l strict -d 'fail on a damaged picture'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l help -d 'show the options and exit'
complete -c tonquil-cli -n 'not __tonquil_cli_table' -l version -d 'show the version and exit'
complete -c tonquil-cli -n '__fish_is_first_arg' -f -a table -d 'check or make a gray-level table'

complete -c tonquil-cli -n '__tonquil_cli_table; and __fish_is_nth_token 2' -f -a 'check make'
complete -c tonquil-cli -n '__tonquil_cli_table_is make; or __tonquil_cli_table_is check' -l font -r -F -d 'monospace font file or name'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l levels -x -d 'number of levels, 1 to 256'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l characters -x -d 'characters the codes are made of'
complete -c tonquil-cli -n '__tonquil_cli_table_is make' -l output -r -F -d 'where the table goes'
