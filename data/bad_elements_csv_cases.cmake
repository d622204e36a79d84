# Faults of elements.csv for make_chemical_mdb (bad_csv_check.cmake).
set(good "ID,SYMBOL,WEIGHT\n1,H,1.008\n")
# name | file contents | part of the message
set(cases
  "header|ID,SYM,WEIGHT\n1,H,1.008\n|:1: the header must be ID,SYMBOL,WEIGHT"
  "fields|${good}2,He\n|:3: 2 fields"
  "extra|${good}2,He,4.0026,x\n|:3: 4 fields"
  "id|${good}x,He,4.0026\n|:3: ID \"x\""
  "idrange|${good}9999999999,He,4.0026\n|:3: ID \"9999999999\""
  "weight|${good}2,He,4.0O26\n|:3: WEIGHT \"4.0O26\""
  "exponent|${good}2,He,4e0\n|:3: WEIGHT \"4e0\""
  "blank|${good}\n2,He,4.0026\n|:3: 1 fields"
  "symbol|${good}2,,4.0026\n|:3: SYMBOL is empty"
  "spaced|${good}2, He,4.0026\n|:3: SYMBOL \" He\""
  "duplicate|${good}1,He,4.0026\n|:3: ID 1 appears twice"
  "crlf|ID,SYMBOL,WEIGHT\r\n1,H,1.008\r\n|:1: a carriage return"
  "empty||the file is empty"
  "norows|ID,SYMBOL,WEIGHT\n|no element rows")
