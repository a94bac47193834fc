{ Reads values back from the generated units ixsat and elsat.

  Compiled against the units of one conversion run, with the include file
  expected.inc beside them giving what the coefficient files held. Prints
  one line per mismatch and exits 1, or prints "units read back: ok". }
program check_units;

uses ixsat, elsat;

{$I expected.inc}

var
  failures: integer = 0;
  p, y: integer;
  total: integer;

procedure Expect(ok: boolean; const what: string);
begin
  if not ok then
  begin
    writeln('mismatch: ', what);
    inc(failures);
  end;
end;

{ The bit pattern in hexadecimal, so that values compare exactly. }
function SingleBits(value: single): string;
var
  bits: longword;
begin
  Move(value, bits, SizeOf(bits));
  SingleBits := hexStr(bits, 8);
end;

function DoubleBits(value: double): string;
var
  bits: qword;
begin
  Move(value, bits, SizeOf(bits));
  DoubleBits := hexStr(bits, 16);
end;

begin
  Expect(Low(elem) = 1, 'elem starts at 1');
  Expect(High(elem) = ElemBound, 'elem bound');
  Expect(High(ixelem) = 4, 'four planets');
  Expect(High(ixelem[1]) = YearCount, 'years per planet');

  { ixa runs on across files and planets; the header counts add up. }
  total := 0;
  for p := 1 to 4 do
    for y := 1 to YearCount do
    begin
      if ixelem[p, y].ixa <> total then
        Expect(false, 'ixa of planet ' + hexStr(p, 1) + ' year index ' + hexStr(y, 2));
      total := total + ixelem[p, y].ienrf;
    end;
  Expect(total = ElementCount, 'sum of ienrf');
  Expect(ixelem[4, YearCount].ixa = LastIxa, 'ixa of the last file');

  Expect(ixelem[1, 1].idn[1] = 401, 'idn[1] of mars');
  Expect(ixelem[1, 1].idn[2] = 402, 'idn[2] of mars');
  Expect(ixelem[1, 1].idn[3] = 0, 'idn[3] of mars is zero');
  Expect(ixelem[3, 1].idn[8] = 608, 'idn[8] of saturne');
  Expect(ixelem[4, YearCount].idn[5] = 705, 'idn[5] of uranus');
  Expect(ixelem[4, YearCount].freq[6] = 0, 'freq[6] of uranus is zero');

  Expect(DoubleBits(ixelem[1, 1].djori) = FirstDjoriBits, 'djori of the first file');
  Expect(DoubleBits(ixelem[3, 2].freq[5]) = SaturneFreq5Bits, 'freq[5] of saturne, second year');
  Expect(DoubleBits(ixelem[2, 3].dellt[4]) = JupiterDellt4Bits, 'dellt[4] of jupiter, third year');

  Expect(SingleBits(elem[1].cmx[1]) = FirstCmx1Bits, 'cmx[1] of the first record');
  Expect(DoubleBits(elem[LastIxa + 1].t0) = LastFileT0Bits, 't0 of the last file''s first record');
  Expect(SingleBits(elem[ElementCount].cfy[4]) = LastCfy4Bits, 'cfy[4] of the last record');

  if failures <> 0 then
    halt(1);
  writeln('units read back: ok');
end.
