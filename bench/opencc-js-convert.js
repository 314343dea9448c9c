// opencc-js's traditional-to-simplified conversion of one file, for
// bench/side-by-side: node opencc-js-convert.js IN OUT
const fs = require('fs');
const OpenCC = require('opencc-js');
const convert = OpenCC.Converter({ from: 't', to: 'cn' });
fs.writeFileSync(process.argv[3], convert(fs.readFileSync(process.argv[2], 'utf8')));
