// The main window: every place, size, caption, item, font, colour and tab order.
object Form1: TForm1
  Left = 240
  Top = 154
  BorderStyle = bsDialog
  Caption = 'Vantorel for PIC'
  ClientHeight = 177
  ClientWidth = 577
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Bevel1: TBevel
    Left = 16
    Top = 16
    Width = 121
    Height = 73
    Style = bsRaised
  end
  object Bevel4: TBevel
    Left = 8
    Top = 8
    Width = 329
    Height = 89
  end
  object Bevel2: TBevel
    Left = 144
    Top = 16
    Width = 105
    Height = 73
    Style = bsRaised
  end
  object Label1: TLabel
    Left = 152
    Top = 24
    Width = 87
    Height = 20
    Caption = 'Baud Rate'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 24
    Top = 24
    Width = 95
    Height = 20
    Caption = 'Crystal (Hz)'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label3: TLabel
    Left = 264
    Top = 24
    Width = 53
    Height = 20
    Caption = 'BRGH'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Bevel3: TBevel
    Left = 256
    Top = 16
    Width = 73
    Height = 73
    Style = bsRaised
  end
  object Bevel5: TBevel
    Left = 8
    Top = 112
    Width = 329
    Height = 57
  end
  object Bevel6: TBevel
    Left = 16
    Top = 120
    Width = 313
    Height = 41
    Style = bsRaised
  end
  object Bevel7: TBevel
    Left = 344
    Top = 8
    Width = 225
    Height = 161
  end
  object Bevel8: TBevel
    Left = 352
    Top = 16
    Width = 209
    Height = 145
    Style = bsRaised
  end
  object ListBox1: TListBox
    Left = 152
    Top = 48
    Width = 89
    Height = 33
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -19
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ItemHeight = 24
    Items.Strings = (
      '600'
      '1200'
      '2400'
      '4800'
      '9600'
      '14400'
      '19200'
      '38400'
      '56000'
      '57600'
      '115200')
    ParentFont = False
    TabOrder = 0
  end
  object ListBox2: TListBox
    Left = 264
    Top = 48
    Width = 57
    Height = 33
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -19
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ItemHeight = 24
    Items.Strings = (
      '0'
      '1')
    ParentFont = False
    TabOrder = 1
  end
  object Button1: TButton
    Left = 24
    Top = 128
    Width = 297
    Height = 25
    Caption = 'Calculate'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -19
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 2
    OnClick = Button1Click
  end
  object MaskEdit1: TMaskEdit
    Left = 24
    Top = 48
    Width = 97
    Height = 32
    EditMask = '999999999;0; '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -19
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    MaxLength = 9
    ParentFont = False
    TabOrder = 3
    Text = '4000000'
  end
  object Memo1: TMemo
    Left = 360
    Top = 24
    Width = 193
    Height = 129
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    ScrollBars = ssVertical
    TabOrder = 4
    Hint = 'Results'
  end
end
